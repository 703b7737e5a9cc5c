// The Qt application of a property-sheet test, on the offscreen platform; scripted choosers and
// prompts; the decimal separator of a test; a control with its defaults.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OffscreenApplication.h"
#include "control/Surface.h"
#include "control/pages/PageServices.h"
#include "platform/NumberText.h"

namespace pages_test {

inline QApplication& App() { return testing_support::OffscreenApplication(); }

/// Answers the choosers and prompts from queues (an empty queue answers "cancelled"), records the
/// messages, and runs a nested dialog through a script instead of a modal loop.
class ScriptedServices : public bksurface::pages::IPageServices {
public:
  std::deque<std::optional<int32_t>> colors;
  std::deque<std::optional<bksurface::pages::PageFont>> fonts;
  std::deque<QString> answers;
  std::vector<QString> messages;
  std::vector<QString> prompts;
  std::function<int(QDialog&)> onExec;
  int execCount = 0;

  bool ChooseColor(int32_t& color, QWidget*) override {
    if (colors.empty()) return false;
    const auto next = colors.front();
    colors.pop_front();
    if (!next) return false;
    color = *next;
    return true;
  }
  bool ChooseFont(bksurface::pages::PageFont& font, QWidget*) override {
    if (fonts.empty()) return false;
    const auto next = fonts.front();
    fonts.pop_front();
    if (!next) return false;
    font = *next;
    return true;
  }
  QString InputBox(const QString& prompt, const QString& title, const QString& defaultText, QWidget*) override {
    prompts.push_back(title + ": " + prompt + " [" + defaultText + "]");
    if (answers.empty()) return QString();
    const QString a = answers.front();
    answers.pop_front();
    return a;
  }
  void ShowMessage(const QString& text, QWidget*) override { messages.push_back(text); }
  int Exec(QDialog& dialog) override {
    ++execCount;
    return onExec ? onExec(dialog) : 0;
  }
};

/// Sets the decimal separator for the scope of a test.
struct DecimalSeparator {
  explicit DecimalSeparator(char separator) { platform::SetUserDecimalSeparator(separator); }
  ~DecimalSeparator() { platform::SetUserDecimalSeparator('\0'); }
};

/// A control with the defaults of a new one.
inline std::unique_ptr<bksurface::Surface> NewSurface() {
  auto s = std::make_unique<bksurface::Surface>();
  s->InitProperties();
  return s;
}

template <typename T>
T* Find(const QWidget& parent, const char* name) {
  T* w = parent.findChild<T*>(QString::fromUtf8(name));
  if (w == nullptr) std::abort();
  return w;
}

/// Types a text into a box as the user would (the change events run).
inline void Type(QLineEdit* box, const QString& text) { box->setText(text); }

/// Saves a picture of the widget under pictures/pages/ of the working folder.
inline void SavePicture(QWidget& widget, const std::string& name) {
  std::error_code ignored;
  std::filesystem::create_directories("pictures/pages", ignored);
  widget.grab().save(QString::fromStdString("pictures/pages/" + name + ".png"));
}

/// A box of a page, how a test edits it and the property it stands for, as text.
template <class Page>
struct BoundCase {
  const char* name;
  std::function<void(Page&)> edit;
  std::function<std::string(const bksurface::Surface&)> value;
};
template <class Page>
std::function<void(Page&)> Flip(const char* name) {
  return [name](Page& page) {
    QCheckBox* box = pages_test::Find<QCheckBox>(page, name);
    box->setChecked(!box->isChecked());
  };
}
template <class Page>
std::function<void(Page&)> Typed(const char* name, const char* text) {
  return [name, text](Page& page) { Type(pages_test::Find<QLineEdit>(page, name), text); };
}

/// Edits one box at a time on a fresh page and applies: that box's property changes, no other does
/// (a case without an edit is a value watched only).
template <class Page, class Bind>
void ExpectEachBoxOnlyItsOwn(bksurface::Surface& s, const std::vector<BoundCase<Page>>& cases, Bind&& bind) {
  pages_test::ScriptedServices services;
  for (const BoundCase<Page>& c : cases) {
    if (!c.edit) continue;  // a value watched only: no box stands for it
    SCOPED_TRACE(c.name);
    Page page(services);
    bind(page);
    std::vector<std::string> before;
    for (const BoundCase<Page>& other : cases) before.push_back(other.value(s));
    c.edit(page);
    page.DataSet();
    for (std::size_t i = 0; i < cases.size(); ++i) {
      if (&cases[i] == &c)
        EXPECT_NE(cases[i].value(s), before[i]) << cases[i].name;
      else
        EXPECT_EQ(cases[i].value(s), before[i]) << cases[i].name;
    }
  }
}

}  // namespace pages_test
