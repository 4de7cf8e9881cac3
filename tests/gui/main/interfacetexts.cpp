/*
 * Walks the widget tree of a window and gathers its readable texts, pairing each with the place it
 * came from, so that tests can compare the interface between languages. CollectInterfaceTexts
 * hands the window and then its descendants to one Collector, which asks a widget for what its Qt
 * classes offer and appends to the caller's vector in walk order. Empty texts are dropped on
 * entry, so the callers need no checks. Places are built from object names, and two walks can be
 * matched by place as long as unnamed objects keep their position among their siblings.
 */
#include "gui/main/interfacetexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTabWidget>
#include <QWidget>

namespace {

// Holds a reference to the result vector and a bare pointer to the window, and owns neither: it
// must not outlive the call that made it.
class Collector {
public:
    Collector(InterfaceTexts& out, const QObject* window) : m_out(out), m_window(window) {}

    void add(const QString& place, const QString& text) {
        if (!text.isEmpty())
            m_out.emplace_back(place, text);
    }

    // The place starts with the widget that lists the action, so an action shared by a menu and a
    // tool bar is recorded once for each of them.
    void action(const QString& owner, QAction* a) {
        const QString place = owner + QLatin1Char('/') + name(a);
        add(place + QStringLiteral(":text"), a->text());
        // Qt derives the icon text from the text when none is set; such a copy is turned into an
        // empty string, which add() drops.
        add(place + QStringLiteral(":iconText"),
            a->iconText() == plainText(a->text()) ? QString() : a->iconText());
        // A tool tip Qt derives from the text says nothing new.
        if (a->toolTip() != plainText(a->text()))
            add(place + QStringLiteral(":toolTip"), a->toolTip());
        add(place + QStringLiteral(":statusTip"), a->statusTip());
        if (QMenu* menu = a->menu())
            add(place + QStringLiteral(":menuTitle"), menu->title());
    }

    // The casts are independent tests, not a chain of alternatives, because one widget can match
    // several: a QListWidget gives its items here and its header sections as an item view.
    void widget(const QString& window, QWidget* w) {
        const QString place = window + QLatin1Char('/') + name(w);
        add(place + QStringLiteral(":toolTip"), w->toolTip());
        add(place + QStringLiteral(":accessibleName"), w->accessibleName());
        add(place + QStringLiteral(":statusTip"), w->statusTip());
        add(place + QStringLiteral(":whatsThis"), w->whatsThis());
        // A plain embedded widget's window title is not displayed, but a dock shows its own even
        // while docked, when isWindow() is false.
        if (w->isWindow() || qobject_cast<QDockWidget*>(w))
            add(place + QStringLiteral(":windowTitle"), w->windowTitle());
        if (auto* label = qobject_cast<QLabel*>(w))
            add(place + QStringLiteral(":text"), label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            add(place + QStringLiteral(":text"), button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            add(place + QStringLiteral(":title"), group->title());
        if (auto* edit = qobject_cast<QLineEdit*>(w))
            add(place + QStringLiteral(":placeholder"), edit->placeholderText());
        if (auto* menu = qobject_cast<QMenu*>(w))
            add(place + QStringLiteral(":title"), menu->title());
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i) {
                add(place + QStringLiteral(":tab%1").arg(i), tabs->tabText(i));
                add(place + QStringLiteral(":tabToolTip%1").arg(i), tabs->tabToolTip(i));
            }
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                add(place + QStringLiteral(":item%1").arg(i), box->itemText(i));
        if (auto* list = qobject_cast<QListWidget*>(w))
            for (int i = 0; i < list->count(); ++i) {
                add(place + QStringLiteral(":item%1").arg(i), list->item(i)->text());
                add(place + QStringLiteral(":itemToolTip%1").arg(i), list->item(i)->toolTip());
            }
        // Qt's default header data is the section number counted from 1, so a list without headers
        // of its own adds the text "1" as column0.
        if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
            const QAbstractItemModel* model = view->model();
            for (int i = 0; i < model->columnCount(); ++i)
                add(place + QStringLiteral(":column%1").arg(i),
                    model->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
        }
        for (QAction* a : w->actions())
            action(place, a);
    }

private:
    // The chain of names from the window down; an unnamed object by its class and position.
    QString name(const QObject* o) const {
        // Built from the object upwards, hence the prepend. The window itself is left out, as the
        // caller already puts its name in front.
        QStringList chain;
        for (; o && o != m_window; o = o->parent()) {
            QString element = o->objectName();
            if (element.isEmpty()) {
                element = QString::fromLatin1(o->metaObject()->className());
                // The index counts all children of the parent, layouts and actions included: an
                // unnamed label that is the third child becomes "QLabel#2". Adding a sibling
                // before it changes its place.
                if (const QObject* parent = o->parent())
                    element += QLatin1Char('#') + QString::number(parent->children().indexOf(o));
            }
            chain.prepend(element);
        }
        // Only the window itself gives an empty chain, so its caption is found at a place such as
        // "frmSetLanguage/.:windowTitle".
        return chain.isEmpty() ? QStringLiteral(".") : chain.join(QLatin1Char('/'));
    }
    static QString plainText(QString text) {
        text.remove(QLatin1Char('&'));
        return text;
    }

    InterfaceTexts& m_out;
    const QObject* m_window;
};

} // namespace

InterfaceTexts CollectInterfaceTexts(QWidget* window) {
    InterfaceTexts texts;
    // No window gives an empty list, not a failure; a caller that needs the window has to check
    // for it.
    if (!window)
        return texts;
    Collector collect(texts, window);
    const QString root = window->objectName().isEmpty()
                             ? QString::fromLatin1(window->metaObject()->className())
                             : window->objectName();
    collect.widget(root, window);
    // The search is recursive and also enters dialogs owned by this window, so their texts appear
    // again below the owner's name.
    for (QWidget* w : window->findChildren<QWidget*>())
        collect.widget(root, w);
    return texts;
}

bool HasCyrillic(const QString& text) {
    // The range spans the Cyrillic block and its supplement. One letter is enough: "100 Гц" counts
    // as Cyrillic, "100 Hz" and an empty text do not.
    for (const QChar c : text)
        if (c.unicode() >= 0x0400 && c.unicode() <= 0x052F)
            return true;
    return false;
}
