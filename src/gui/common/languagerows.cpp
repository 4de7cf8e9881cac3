/*
 * Puts the texts of the language file into the controls of a window. Each Keep function walks its
 * rows, finds the control by name, asks the reader for the key and writes only when both are
 * there, so a row that matches nothing is passed over. FollowLanguage ties such a group to its
 * owner through a child object that holds the registration.
 */
#include "gui/common/languagerows.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

namespace {

// Holds a window's registration; a child of the window, so it goes with it.
class CLanguageGroupHolder final : public QObject {
public:
    CLanguageGroupHolder(QObject* owner, int order, LanguageGroup group)
        : QObject(owner), m_registration(order, std::move(group)) {}

private:
    CLanguageGroupRegistration m_registration;
};

// Null means that no child at any depth has this name; callers test for it, or let qobject_cast
// pass the null on.
QWidget* control(QWidget* window, const char* name) {
    if (!name || !*name)
        return window;
    return window->findChild<QWidget*>(QString::fromLatin1(name));
}

// A page of a tab widget sits in the tab widget's stack.
QTabWidget* tabsOf(QWidget* page) {
    // QTabWidget keeps its pages in an inner QStackedWidget, so the tab widget is the page's
    // grandparent. A page of a plain stacked widget, or a widget without a parent, gives null.
    QWidget* stack = page->parentWidget();
    return stack && qobject_cast<QStackedWidget*>(stack) ? qobject_cast<QTabWidget*>(stack->parentWidget())
                                                         : nullptr;
}

// The widget's own kind is tried before its place: a group box that is itself a tab page gets its
// title changed, not the tab. A widget that fits no branch keeps its text.
void setCaption(QWidget* w, const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(w))
        group->setTitle(text);
    else if (auto* menu = qobject_cast<QMenu*>(w))
        menu->setTitle(text);
    else if (QTabWidget* tabs = tabsOf(w))
        tabs->setTabText(tabs->indexOf(w), text);
    else if (w->isWindow() || qobject_cast<QDockWidget*>(w))
        w->setWindowTitle(text);
}

} // namespace

void FollowLanguage(QObject* owner, int order, LanguageGroup group) {
    // Must come before the next line, which moves the group away.
    ApplyActiveLanguage(group);
    new CLanguageGroupHolder(owner, order, std::move(group));
}

void KeepCaptions(CLanguageReader& r, QWidget* window, std::span<const SLanguageRow> rows) {
    for (const SLanguageRow& row : rows)
        if (QWidget* target = control(window, row.control))
            if (const auto text = r.keepIn(QStringLiteral("Titles"), QString::fromLatin1(row.key)))
                setCaption(target, *text);
}

void KeepHints(CLanguageReader& r, QWidget* window, std::span<const SLanguageRow> rows) {
    for (const SLanguageRow& row : rows)
        if (QWidget* target = control(window, row.control))
            if (const auto text = r.keepIn(QStringLiteral("Hints"), QString::fromLatin1(row.key)))
                target->setToolTip(*text);
}

void KeepItems(CLanguageReader& r, QWidget* window, std::span<const SLanguageItemRow> rows) {
    for (const SLanguageItemRow& row : rows) {
        const auto text = r.keepIn(QStringLiteral("Titles"), QString::fromLatin1(row.key));
        if (!text)
            continue;
        QWidget* target = control(window, row.control);
        // Items count from 0: a box of 3 takes 0 to 2, and a larger number leaves the control
        // alone. For the list the bound also matters because item() returns null past the end.
        if (auto* box = qobject_cast<QComboBox*>(target); box && row.item < box->count())
            box->setItemText(row.item, *text);
        else if (auto* list = qobject_cast<QListWidget*>(target); list && row.item < list->count())
            list->item(row.item)->setText(*text);
    }
}
