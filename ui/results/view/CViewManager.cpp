#include "results/view/CViewManager.h"

#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cctype>

#include "platform/SafeArray.h"
#include "results/COutputChannels.h"
#include "results/view/VelmoraGraph.h"

namespace velmoraui {
namespace {

bool SameFolded(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

/// The caption shown for a name: "&" stands for itself, not for a mnemonic.
QString Caption(const std::string& name) { return QString::fromStdString(name).replace('&', "&&"); }

}  // namespace

CView::CView(std::string name, QWidget* displayControl) : name_(std::move(name)), control_(displayControl) {}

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
    adding_ = true;
    tabs_.addTab(makeControl_(), Caption(name));
    adding_ = false;
  } else {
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
  tabs_.setMovable(false);
  tabs_.setTabsClosable(false);
  tabs_.setUsesScrollButtons(true);
}

CView& CViewManager::CurrentView() const {
  const int index = CurrentViewIndex();
  if (index < 0 || index >= Count()) platform::RaiseSubscriptOutOfRange();
  return *views_[static_cast<std::size_t>(index)];
}

int CViewManager::CurrentViewIndex() const { return tabs_.currentIndex(); }

bool CViewManager::IsNameUnique(const std::string& name, int exceptTab) const {
  for (int i = 0; i < Count(); ++i)
    if (i != exceptTab && SameFolded(views_[static_cast<std::size_t>(i)]->Name(), name)) return false;
  return true;
}

void CViewManager::SetCaption(int tab, const std::string& name) { tabs_.setTabText(tab, Caption(name)); }

CView& CViewManager::ViewAdd() {
  adding_ = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{adding_};
  const int n = Count();
  std::string name;
  for (int k = 1;; ++k) {
    name = "View " + std::to_string(k);
    if (IsNameUnique(name, n)) break;
  }
  QWidget* control = makeControl_();
  auto view = std::make_unique<CView>(name, control);
  view->SetOrdinateChannel("LDIS");
  CView& added = *view;
  views_.push_back(std::move(view));
  tabs_.addTab(control, Caption(name));
  tabs_.setCurrentIndex(n);
  emit RefreshRequested();
  return added;
}

bool CViewManager::ViewRemove(std::string& failMsg) {
  const int current = CurrentViewIndex();
  if (current <= 0) {
    failMsg = "Cannot remove first tab";
    return false;
  }
  std::unique_ptr<CView> view = std::move(views_[static_cast<std::size_t>(current)]);
  views_.erase(views_.begin() + current);
  tabs_.removeTab(current);
  delete view->DisplayControl();
  tabs_.setCurrentIndex(Count() - 1);
  return true;
}

bool CViewManager::ViewRename(const std::string& newName, std::string& failMsg) {
  CView& view = CurrentView();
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
    for (std::string& slot : table)
      if (!slot.empty() && !valid(slot)) slot.clear();
    view->SetChannelNames(table);
    if (!valid(view->OrdinateChannel())) view->SetOrdinateChannel("LDIS");
  }
}

std::string CViewManager::FilePath() const {
  return (settingsFolder_ ? settingsFolder_() : std::string()) + ViewDefinitionsFileName(prefix_);
}

void CViewManager::ReportError(const std::string& procedure) {
  if (report_) report_(procedure, platform::CurrentError());
}

void CViewManager::DataRead() {
  const std::string folder = settingsFolder_ ? settingsFolder_() : std::string();
  if (folder.empty() || folder.front() != '/') return;
  std::vector<ViewDefinition> read;
  try {
    const ChannelSpelling spelling = [this](std::string_view name) -> std::optional<std::string> {
      if (!channels_.Exists(name)) return std::nullopt;
      return channels_.Item(name)->ShortName();
    };
    if (!ReadViewDefinitions(FilePath(), spelling, read)) return;
  } catch (...) {
    ReportError("procedure ReadWrite of Class Module CViewManager");
    return;
  }
  // The whole file was read: the first view is reused, the others are added.
  for (std::size_t g = 0; g < read.size(); ++g) {
    if (g == 0)
      tabs_.setCurrentIndex(0);
    else
      ViewAdd();
    std::string ignored;
    ViewRename(read[g].name, ignored);
    CurrentView().SetChannelNames(read[g].channels);
    CurrentView().SetOrdinateChannel(read[g].ordinate);
  }
  tabs_.setCurrentIndex(0);
}

void CViewManager::DataWrite() {
  const std::string folder = settingsFolder_ ? settingsFolder_() : std::string();
  if (folder.empty() || folder.front() != '/') return;
  std::vector<ViewDefinition> views;
  for (const auto& view : views_) {
    ViewDefinition d;
    d.name = view->Name();
    d.channels = view->ChannelNames();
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

void CViewManager::OnSwitch(int index) {
  if (switching_ || adding_ || index < 0) return;
  switching_ = true;
  try {
    tabs_.setCurrentIndex(index);
    emit RefreshRequested();
  } catch (...) {
    switching_ = false;
    ReportError("procedure moTabCtrl_Switch of Class Module CViewManager");
    return;
  }
  switching_ = false;
}

}  // namespace velmoraui
