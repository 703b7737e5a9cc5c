// The object an entry keeps from one input to the next while its reads fail, and the checks of the reads
// it refused.
#pragma once

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "FuzzEntries.h"
#include "FuzzSupport.h"
#include "foundation/DataComponent.h"

namespace velmora_fuzz {

/// Raises the finding of an earlier input's read, saving that input beside the findings and naming it.
[[noreturn]] inline void FoundInEarlierInput(std::string_view what, std::string_view input) {
  Found(std::string(what) + " (an earlier input's read, whose input is saved as " + SaveFindingInput(input) + ")");
}

/// An object kept from one input to the next while reads of it fail. A failed read must leave it exactly as
/// it was, which the entry checks against the snapshot of a new object, so that it serves the next input as
/// a new one would (an input's run depends on no earlier one unless that check fails, which is a finding of
/// its own); after a read that took something it is made anew. Making the engine's larger objects costs far
/// more than reading most inputs, so they are made as a reader's fresh object is (their components take no
/// snapshot text of their defaults, which nothing here compares with), and the snapshot of a new object is
/// taken once: every new one must give the same, which is checked whenever one is made.
///
/// Snapshots of the larger objects cost more than most reads, so the checks of refused reads are made
/// together: each refused read is noted with the input it read (Refused). Settle checks at once that the
/// input's refused reads wrote no file, and compares the object with the new one's snapshot once for the
/// reads of DeferredInputs() inputs (under the fuzzer; of each input elsewhere). When that finds a change,
/// or when a later read succeeds on the object (and would hide an earlier change), the noted reads are
/// repeated on a new object, each with the input it read: together first, and when the object changed one
/// by one with the checks between them, which names the read at fault and saves its input when it was an
/// earlier one (the input the fuzzer keeps is the one that found it). After a successful read the new
/// object of that check, unchanged, serves the next input. The reads still waiting for the object's check
/// when the fuzzer's run ends are checked then (CheckWaiting, through CheckWaitingReads).
///
/// A read that took its input but set nothing of the object that the entry cannot put back as it was (a
/// dump's unpacking sets the event's path alone) need not cost a new object: the entry puts that back and
/// notes the read as a refused one (of a Read without `wrote`: it writes files, where the entry checks), so
/// that any other change it made is found by the next check and named as the others are.
///
/// The noted reads keep their texts in slots that outlive them: once the slots are large enough, noting a
/// read allocates nothing, so that an input whose reads wait for a later check has no more allocations
/// than frees (which the fuzzer would take for a leak, and search for one at every such input).
template <class T>
class Kept : public WaitingCheck {
public:
  /// A read an entry does on the object: the findings of a change of the object and of a file written when
  /// it is refused, and the read done again on another object, of the input noted with it. `wrote` is none
  /// for a read that writes files where it may (the entry checks where): its repeats are not taken for
  /// writes. `prepare`, when given, puts back before each repeat what the read found when it was made (a
  /// folder it wrote into, emptied), and counts as no write of the repeat.
  struct Read {
    const char* changed;
    const char* wrote;
    void (*repeat)(T& target, const std::string& input, const std::string& inputPath);
    void (*prepare)() = nullptr;
  };

  /// `checkEvery`: the object is compared once in that many inputs at most (0: DeferredInputs()), for an
  /// object whose reads cost more to repeat when a later read succeeds than its snapshot costs to compare.
  Kept(std::function<std::unique_ptr<T>()> make, std::function<std::string(const T&, const char*)> snapshot,
       unsigned checkEvery = 0)
      : make_(std::move(make)), snapshot_(std::move(snapshot)), checkEvery_(checkEvery) {}
  /// The object, made when there is none.
  T& Get() {
    if (!object_) object_ = spare_ ? std::move(spare_) : MakeNew();
    return *object_;
  }
  /// A new object that no read was made on, for a read of this input expected to take while refused reads
  /// wait on the object (a read that takes there repeats them on a new object first): the one that serves
  /// the object's next input when the object is taken, made when there is none. The object and its waiting
  /// reads are left as they are.
  T& Fresh() {
    keepsSpare_ = true;
    if (!spare_) spare_ = MakeNew();
    return *spare_;
  }
  /// The object Fresh gave, which took a read; the next one is made while it stands (as Take makes its).
  std::unique_ptr<T> TakeFresh() {
    std::unique_ptr<T> taken = std::move(spare_);
    spare_ = MakeNew();
    return taken;
  }
  /// A read of this input that the object Fresh gave refused, the only read made on it: whether it wrote a
  /// file (the entry watched) is checked, and the object is compared at once; unchanged, it serves on as new.
  void RefusedFresh(const Read& read, bool wrote) {
    if (wrote && read.wrote != nullptr) Found(read.wrote);
    if (snapshot_(*spare_, "after a failed read") != before_) Found(read.changed);
  }
  /// How many refused reads wait for the object's check.
  std::size_t Waiting() const noexcept { return used_; }
  /// Whether the object is as it was made.
  bool Unchanged(const char* when) const { return snapshot_(*object_, when) == before_; }
  /// The object, which took a read: the next input gets a new one. The reads it refused before are checked
  /// first, on a new object.
  std::unique_ptr<T> Take() {
    if (used_ > 0) CheckOnNew();
    std::unique_ptr<T> taken = std::move(object_);
    // The next object is made while the taken one stands: the input that frees that one allocates this
    // one. Made later, by the next read, it would give that read's input more allocations than frees.
    if (!spare_) {
      Get();
      spare_ = std::move(object_);
    }
    // An entry that makes reads on Fresh objects keeps a spare beside the object (each such read takes it
    // and makes the next while the taken one stands): the spare becomes the object, and the next spare is
    // made now, while the taken one stands, rather than by a later Fresh whose input would free nothing.
    if (keepsSpare_) {
      object_ = std::move(spare_);
      spare_ = MakeNew();
    }
    return taken;
  }
  /// As Take, where the reads that follow on the object are refused reads checked with it at once (Settle
  /// with `now`): the reads it refused before are repeated on the new object that serves them, and are
  /// checked with them, not on their own first.
  std::unique_ptr<T> TakeCarrying() {
    if (used_ == 0) return Take();
    std::unique_ptr<T> taken = std::move(object_);
    object_ = RepeatOnNew();
    return taken;
  }
  /// A read of this input that the object refused (or that the entry put back, see above), whose check
  /// waits for Settle: it read `input`, as the
  /// file `path` (none: as a text), which is written again before the read is repeated unless `putInput` is
  /// false (a read of another file, which stands until the check).
  void Refused(const Read& read, std::string_view input, std::string_view path = {}, bool putInput = true) {
    if (used_ == noted_.size()) Grow();
    Noted& n = noted_[used_++];
    n.read = &read;
    n.input.assign(input);
    n.inputPath.assign(path);
    n.putInput = putInput && !path.empty();
    n.current = true;
    ++current_;
  }
  /// Checks the reads refused since the last check: the scratch folder's listing is still `files` (taken
  /// before the first of them) now, and the object as it was made once in DeferredInputs() inputs.
  /// `now`: the object is compared at once (the reads' inputs will not stand again).
  void Settle(const std::vector<std::string>& files, bool now = false) {
    if (current_ == 0) return;
    if (Listing(ScratchFolder()) != files) FailedCheck();
    SettleChecked(now);
  }
  /// As Settle, for reads whose files were watched since before the first of them: `wrote` tells whether
  /// anything was written since (ScratchWrites).
  void Settle(bool wrote, bool now) {
    if (current_ == 0) return;
    if (wrote) FailedCheck();
    SettleChecked(now);
  }
  /// Compares the object now for the reads whose check waits (their files were checked), as the check of a
  /// later input would.
  void CheckWaiting() override {
    if (used_ == 0) return;
    if (!Unchanged("after a failed read")) FailedCheck();
    Forget();
  }
  /// As Settle, for reads whose files the entry checked itself.
  void SettleChecked(bool now = false) {
    if (current_ == 0) return;
    const unsigned every = checkEvery_ == 0 ? DeferredInputs() : std::min(checkEvery_, DeferredInputs());
    if (++deferredInputs_ < every && !now) {
      for (std::size_t i = 0; i < used_; ++i) noted_[i].current = false;
      current_ = 0;
      return;
    }
    if (!Unchanged("after a failed read")) FailedCheck();
    Forget();
  }

private:
  struct Noted {
    const Read* read = nullptr;
    std::string input;
    std::string inputPath;
    bool putInput = false;  ///< the input is the file at inputPath
    bool current = false;  ///< a read of the input being run, whose files are not checked yet
  };
  /// Doubles the slots, each with room for an input of the fuzzer's longest: an input that takes a slot
  /// made before it allocates nothing for it. Made one at a time, each new slot would give its input more
  /// allocations than frees, and the fuzzer would run it again and search the heap for a leak.
  void Grow() {
    const std::size_t size = std::max<std::size_t>(2 * noted_.size(), 2 * DeferredInputs());
    noted_.resize(size);
    for (std::size_t i = used_; i < size; ++i) {
      noted_[i].input.reserve(kInputRoom);
      noted_[i].inputPath.reserve(kPathRoom);
    }
  }
  std::unique_ptr<T> Make() const {
    const velmora::DataComponent::ParseTargetScope scope;
    return make_();
  }
  /// A new object: the first one's snapshot is taken, and every kRecheckEvery-th one's compared with it.
  std::unique_ptr<T> MakeNew() {
    std::unique_ptr<T> made = Make();
    if (before_.empty()) {
      before_ = snapshot_(*made, "before a read");
    } else if (++made_ % kRecheckEvery == 0 && snapshot_(*made, "when made") != before_) {
      Found("a new object's snapshot differs from the first new one's");
    }
    return made;
  }
  void Forget() {
    used_ = 0;
    current_ = 0;
    deferredInputs_ = 0;
  }
  /// Does a noted read again on `target`, with its input where it found it.
  static void Repeat(const Noted& n, T& target) {
    Prepare(n);
    n.read->repeat(target, n.input, n.inputPath);
  }
  /// Puts back what a noted read found: its input where it read it, and what its own preparation puts back.
  static void Prepare(const Noted& n) {
    if (n.putInput) WriteFileBytes(n.inputPath, n.input);
    if (n.read->prepare != nullptr) n.read->prepare();
  }
  /// Whether a noted read of this input wrote a file in its repeat, where its listing before was `files`.
  static bool Wrote(const Noted& n, const std::vector<std::string>& files) {
    return n.current && n.read->wrote != nullptr && Listing(ScratchFolder()) != files;
  }
  /// Raises the finding of a read, which names the input at fault when it is an earlier one.
  [[noreturn]] static void FoundIn(const Noted& n, const char* what) {
    if (n.current) Found(what);
    FoundInEarlierInput(what, n.input);
  }
  /// A check found a change: the noted reads are repeated one by one on a new object, with the checks after
  /// each, which names the read at fault.
  [[noreturn]] void FailedCheck() {
    const std::unique_ptr<T> fresh = Make();
    for (std::size_t i = 0; i < used_; ++i) {
      const Noted& n = noted_[i];
      Prepare(n);
      const std::vector<std::string> files = Listing(ScratchFolder());
      n.read->repeat(*fresh, n.input, n.inputPath);
      if (snapshot_(*fresh, "after a failed read") != before_) FoundIn(n, n.read->changed);
      if (Wrote(n, files)) FoundIn(n, n.read->wrote);
    }
    Found("a refused read changed the object or a file, but not when repeated on a new object");
  }
  /// Repeats the noted reads together on a new object, checking the files of this input's reads after each
  /// and the object after all; the new object serves the next input.
  void CheckOnNew() {
    std::unique_ptr<T> fresh = RepeatOnNew();
    if (snapshot_(*fresh, "after a failed read") != before_) FailedCheck();
    Forget();
    spare_ = std::move(fresh);
  }
  /// A new object that did the noted reads, checking the files of this input's reads after each. The input
  /// files are left as they were.
  std::unique_ptr<T> RepeatOnNew() {
    std::vector<std::pair<std::string, std::string>> inputs;  // each input file's bytes, put back after
    for (std::size_t i = 0; i < used_; ++i) {
      const std::string& path = noted_[i].inputPath;
      if (!noted_[i].putInput || std::any_of(inputs.begin(), inputs.end(), [&](const auto& in) { return in.first == path; }))
        continue;
      std::ifstream in(path, std::ios::binary);
      inputs.emplace_back(path, std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::unique_ptr<T> fresh = Make();
    for (std::size_t i = 0; i < used_; ++i) {
      const Noted& n = noted_[i];
      if (!n.current) {
        Repeat(n, *fresh);
        continue;
      }
      Prepare(n);
      const std::vector<std::string> files = Listing(ScratchFolder());
      n.read->repeat(*fresh, n.input, n.inputPath);
      if (Wrote(n, files)) FoundIn(n, n.read->wrote);
    }
    for (const auto& [path, bytes] : inputs) WriteFileBytes(path, bytes);
    return fresh;
  }

  std::vector<Noted> noted_;  ///< the noted reads are the first used_
  std::size_t used_ = 0;
  std::size_t current_ = 0;  ///< how many of them are this input's
  unsigned deferredInputs_ = 0;
  std::function<std::unique_ptr<T>()> make_;
  std::function<std::string(const T&, const char*)> snapshot_;
  unsigned checkEvery_ = 0;
  static constexpr std::size_t kInputRoom = 4096;  ///< libFuzzer's longest input unless told otherwise
  static constexpr std::size_t kPathRoom = 256;
  /// How many made objects there are to one whose snapshot is checked against the first one's.
  static constexpr unsigned kRecheckEvery = 64;
  std::unique_ptr<T> object_;
  std::unique_ptr<T> spare_;  ///< a new object whose refused reads were checked, for the next input
  bool keepsSpare_ = false;   ///< Fresh was asked for: a spare stands beside the object
  std::string before_;
  unsigned made_ = 0;
};

/// A costly check of what a successful read gave, made on a sample of the reads: of each one when
/// DeferredInputs() is 1 (an input run alone, the regression replay), else of one in DeferredInputs(), and
/// when the fuzzer's run ends of the last one passed over since a check was made, which is read again from
/// its input (CheckWaiting, through CheckWaitingReads). Each read passed over keeps its input in a slot
/// that outlives it, as Kept's noted reads do.
class SampledCheck : public WaitingCheck {
public:
  /// Reads the input again (`how` tells which read it was) and makes the check of what it gives.
  using Repeat = void (*)(const std::string& input, int how);

  /// The slot of the input passed over has room for the fuzzer's longest (see Kept's slots).
  explicit SampledCheck(Repeat repeat) : repeat_(repeat) { last_.reserve(4096); }
  /// Whether the check of this read of `input` is made now (by the caller, on what the read gave); when
  /// not, the input is kept for the run's end.
  bool Due(std::string_view input, int how) {
    if (++passed_ >= DeferredInputs()) {
      passed_ = 0;
      waiting_ = false;
      return true;
    }
    last_.assign(input);
    how_ = how;
    waiting_ = true;
    return false;
  }
  /// Makes the check of the last read passed over, whose finding names its input and keeps it.
  void CheckWaiting() override {
    if (!waiting_) return;
    waiting_ = false;
    passed_ = 0;
    try {
      repeat_(last_, how_);
    } catch (const Finding& f) {
      FoundInEarlierInput(f.what(), last_);
    }
  }

private:
  Repeat repeat_;
  std::string last_;
  int how_ = 0;
  unsigned passed_ = 0;
  bool waiting_ = false;
};

}  // namespace velmora_fuzz
