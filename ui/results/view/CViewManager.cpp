/*
 * Keeps a list of views in step with a row of tabs: the view at index i belongs to tab i, and
 * every change to one is matched in the other. Init makes the first view and has to run before the
 * rest, since reading the definitions reuses that view. Switching tabs, adding views and reading
 * several definitions end in RefreshRequested, on which the display is drawn again; two flags,
 * adding_ and switching_, keep the tab widget's own signals from asking for it too early or twice.
 * Definitions are read from and written to a file in the settings folder, and a file that could
 * not be read is remembered so that it is not overwritten.
 */
#include "results/view/CViewManager.h"

#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cctype>

#include "platform/Error.h"
#include "platform/Files.h"
#include "platform/SafeArray.h"
#include "results/COutputChannels.h"
#include "results/view/VelmoraGraph.h"

namespace velmoraui {
namespace {

/// The caption shown for a name: "&" stands for itself, not for a mnemonic.
QString Caption(const std::string& name) { return QString::fromStdString(name).replace('&', "&&"); }

}  // namespace

CView::CView(std::string name, QWidget* displayControl) : name_(std::move(name)), control_(displayControl) {}

// The cast gives null for a control that is not a plot, so such views answer false.
bool CView::SupportsZoom() const {
  const auto* plot = qobject_cast<const VelmoraGraph*>(control_);
  return plot != nullptr && plot->SupportsZoom();
}

CViewManager::CViewManager(QTabWidget& tabs, ControlFactory makeControl, std::string filePrefix,
                           COutputChannels& channels, std::function<std::string()> settingsFolder, QObject* parent)
    : QObject(parent),
      tabs_(tabs),
      makeControl_(std::move(makeControl)),
      prefix_(std::move(filePrefix)),
      channels_(channels),
      settingsFolder_(std::move(settingsFolder)) {
  connect(&tabs_, &QTabWidget::currentChanged, this, &CViewManager::OnSwitch);
}

CViewManager::~CViewManager() = default;

void CViewManager::Init() {
  views_.clear();
  std::string name = "View 1";
  if (tabs_.count() == 0) {
    // The first tab added becomes current at once and signals it; the flag keeps OnSwitch from
    // asking for a refresh while the tab has no view yet.
    adding_ = true;
    tabs_.addTab(makeControl_(), Caption(name));
    adding_ = false;
  } else {
    // Undoes the doubling done by Caption, so a tab text "A && B" gives the name "A & B".
    name = tabs_.tabText(0).replace("&&", "&").toStdString();
    while (tabs_.count() > 1) tabs_.removeTab(tabs_.count() - 1);
  }
  auto view = std::make_unique<CView>(name, tabs_.widget(0));
  ViewSlots table;
  table[0] = "SP";
  view->SetChannelNames(table);
  view->SetOrdinateChannel("LDIS");
  views_.push_back(std::move(view));
  tabs_.setCurrentIndex(0);
  // Tabs dragged to another place would no longer match the order of views_.
  tabs_.setMovable(false);
  tabs_.setTabsClosable(false);
  tabs_.setUsesScrollButtons(true);
}

CView& CViewManager::CurrentView() const {
  const int index = CurrentViewIndex();
  // Index -1 means there is no tab; it raises the error just as a tab without a view does.
  if (index < 0 || index >= Count()) platform::RaiseSubscriptOutOfRange();
  return *views_[static_cast<std::size_t>(index)];
}

int CViewManager::CurrentViewIndex() const { return tabs_.currentIndex(); }

// A rename passes its own tab as exceptTab, so that a view does not clash with its present name.
bool CViewManager::IsNameUnique(const std::string& name, int exceptTab) const {
  for (int i = 0; i < Count(); ++i)
    if (i != exceptTab && SameViewName(views_[static_cast<std::size_t>(i)]->Name(), name)) return false;
  return true;
}

void CViewManager::SetCaption(int tab, const std::string& name) { tabs_.setTabText(tab, Caption(name)); }

std::vector<std::string> CViewManager::Names() const {
  std::vector<std::string> names;
  names.reserve(views_.size());
  for (const auto& v : views_) names.push_back(v->Name());
  return names;
}

// Adds the view and its tab at the end and returns their shared index. Making the tab current and
// asking for a refresh are left to the caller, so that many views can be added cheaply.
std::size_t CViewManager::AppendView(const std::string& name) {
  QWidget* control = makeControl_();
  auto view = std::make_unique<CView>(name, control);
  view->SetOrdinateChannel("LDIS");
  views_.push_back(std::move(view));
  tabs_.addTab(control, Caption(name));
  return views_.size() - 1;
}

CView& CViewManager::ViewAdd() {
  adding_ = true;
  // Resets the flag on leaving the function, also when making the control throws; a flag left set
  // would make OnSwitch ignore every later switch.
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{adding_};
  const std::size_t index = AppendView(FirstFreeViewName(Names()));
  tabs_.setCurrentIndex(static_cast<int>(index));
  // OnSwitch was held back while the new tab became current, so the one refresh is asked for here.
  emit RefreshRequested();
  return *views_[index];
}

bool CViewManager::ViewRemove(std::string& failMsg) {
  const int current = CurrentViewIndex();
  // Tab 0 has to stay, so at least one view is left. Having no current tab (-1) is refused with
  // the same message.
  if (current <= 0) {
    failMsg = "Cannot remove first tab";
    return false;
  }
  // The view leaves the list before its tab goes, because removeTab can signal a switch and
  // whoever answers it must find list and tabs in step. The local pointer keeps the view alive
  // until its control is deleted.
  std::unique_ptr<CView> view = std::move(views_[static_cast<std::size_t>(current)]);
  views_.erase(views_.begin() + current);
  tabs_.removeTab(current);
  // QTabWidget::removeTab takes the page out without deleting it.
  delete view->DisplayControl();
  tabs_.setCurrentIndex(Count() - 1);
  return true;
}

bool CViewManager::ViewRename(const std::string& newName, std::string& failMsg) {
  CView& view = CurrentView();
  // An empty or unchanged name is turned down with failMsg untouched, so the caller can tell this
  // from a real refusal.
  if (newName.empty() || newName == view.Name()) return false;
  if (!IsNameUnique(newName, CurrentViewIndex())) {
    failMsg = "Name already exists";
    return false;
  }
  // The definitions file keeps a name on one line of one value.
  if (!ViewNameStorable(newName)) {
    failMsg = "Name cannot contain \"[\", a tab or a line break";
    return false;
  }
  SetCaption(CurrentViewIndex(), newName);
  view.name_ = newName;
  return true;
}

void CViewManager::RemoveInvalidChannels() {
  const auto valid = [this](const std::string& name) {
    return channels_.Exists(name) && channels_.Item(name)->IsValid();
  };
  for (const auto& view : views_) {
    ViewSlots table = view->ChannelNames();
    // Slots are emptied in place rather than closed up, so the other channels keep their
    // positions: "SP", an unknown name, "LDIS" becomes "SP", empty, "LDIS".
    for (std::string& slot : table)
      if (!slot.empty() && !valid(slot)) slot.clear();
    view->SetChannelNames(table);
    if (!valid(view->OrdinateChannel())) view->SetOrdinateChannel("LDIS");
  }
}

std::string CViewManager::FilePath() const {
  return (settingsFolder_ ? settingsFolder_() : std::string()) + ViewDefinitionsFileName(prefix_);
}

// To be called from within a catch block, as it reports the exception being handled. Without a
// report_ callback the error is dropped.
void CViewManager::ReportError(const std::string& procedure) {
  if (report_) report_(procedure, platform::CurrentError());
}

void CViewManager::DataRead() {
  const std::string folder = settingsFolder_ ? settingsFolder_() : std::string();
  // Without an absolute settings folder nothing is read and the views stay as they are; DataWrite
  // has the same condition.
  if (folder.empty() || folder.front() != '/') return;
  std::vector<ViewDefinition> read;
  // Each read decides afresh whether the file has to be protected from DataWrite.
  keptFile_.clear();
  const std::string path = FilePath();
  try {
    // Turns a channel name from the file into the channel's short name, or gives nothing when the
    // channel does not exist.
    const ChannelSpelling spelling = [this](std::string_view name) -> std::optional<std::string> {
      if (!channels_.Exists(name)) return std::nullopt;
      return channels_.Item(name)->ShortName();
    };
    if (!ReadViewDefinitions(path, spelling, read)) {
      // Missing: the defaults. There but of another version or empty: kept, and said so once.
      if (platform::IsRegularFile(path)) {
        keptFile_ = path;
        if (report_)
          report_("procedure ReadWrite of Class Module CViewManager",
                  platform::Error(platform::err::kInvalidPropertyValue, "CViewManager.DataRead",
                                  "The view definitions file " + path +
                                      " is not one this program reads (another version, or empty): it is kept as it "
                                      "is and not replaced when the program ends"));
      }
      return;
    }
  } catch (...) {
    // A file that failed to read is protected as well, since writing the present views over it
    // would lose its contents.
    keptFile_ = path;
    const platform::Error e = platform::CurrentError();
    if (report_)
      report_("procedure ReadWrite of Class Module CViewManager",
              platform::Error(e.Number(), e.Source(),
                              e.Description() + "\r\n\r\nThe view definitions file " + path +
                                  " is kept as it is and not replaced when the program ends"));
    return;
  }
  // The whole file was read: the first view is reused, the others are added behind it, each named as a
  // rename of it would name it, without the tab row made current and laid out again for every one.
  tabs_.setCurrentIndex(0);
  // All names are settled before any view changes; names[g] goes with read[g].
  const std::vector<std::string> names = NamesAfterRead(Names(), read);
  {
    adding_ = true;
    struct Clear {
      bool& flag;
      ~Clear() { flag = false; }
    } clear{adding_};
    for (std::size_t g = 0; g < read.size(); ++g) {
      std::size_t index = 0;
      if (g == 0) {
        if (names[0] != views_[0]->Name()) {
          SetCaption(0, names[0]);
          // Set directly rather than through ViewRename, which works on the current view and could
          // refuse the name.
          views_[0]->name_ = names[0];
        }
      } else {
        index = AppendView(names[g]);
      }
      views_[index]->SetChannelNames(read[g].channels);
      views_[index]->SetOrdinateChannel(read[g].ordinate);
    }
  }
  if (read.size() > 1) emit RefreshRequested();
}

void CViewManager::DataWrite() {
  const std::string folder = settingsFolder_ ? settingsFolder_() : std::string();
  if (folder.empty() || folder.front() != '/') return;
  // The path is compared, so if the settings folder has changed since the read, the views are
  // written to the new place.
  if (!keptFile_.empty() && keptFile_ == FilePath()) return;
  std::vector<ViewDefinition> views;
  for (const auto& view : views_) {
    ViewDefinition d;
    d.name = view->Name();
    d.channels = view->ChannelNames();
    // Known channels are stored by short name; a name that no channel has is written as it stands.
    for (std::string& slot : d.channels)
      if (!slot.empty() && channels_.Exists(slot)) slot = channels_.Item(slot)->ShortName();
    d.ordinate = view->OrdinateChannel();
    views.push_back(std::move(d));
  }
  try {
    WriteViewDefinitions(FilePath(), views);
  } catch (...) {
    ReportError("procedure ReadWrite of Class Module CViewManager");
  }
}

// Ignores the signal while views are being added, while a switch is already being handled, and
// when no tab is left (-1).
void CViewManager::OnSwitch(int index) {
  if (switching_ || adding_ || index < 0) return;
  switching_ = true;
  try {
    tabs_.setCurrentIndex(index);
    // Directly connected slots run inside this emit, so their exceptions arrive in the catch below
    // and are reported instead of passing through Qt's event handling.
    emit RefreshRequested();
  } catch (...) {
    // Cleared on the failure path too, or no later switch would be handled.
    switching_ = false;
    ReportError("procedure moTabCtrl_Switch of Class Module CViewManager");
    return;
  }
  switching_ = false;
}

}  // namespace velmoraui
