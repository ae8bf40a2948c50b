// The main window and the passes window from the keyboard alone: Alt and a menu's letter, F10, the
// items' letters, Tab from the top left.
#include "passes/unattended.h"
#include "window/passeswindow.h"
#include "windowfixture.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

class Keyboard : public Window {
protected:
    // Key presses below need the main window active, so set-up waits until it is, after the passes
    // items are in the menu.
    void SetUp() override
    {
        Window::SetUp();
        writeConf();
        startWithWindow();
        unattended = std::make_unique<Unattended>(station->forPasses(), clock);
        window->addUnattendedItems(*unattended);
        unattended->start(false);
        window->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return window->isActiveWindow(); }));
    }

    void TearDown() override
    {
        // The window goes first, while the Unattended whose items it was given still exists.
        window.reset();
        unattended.reset();
        Window::TearDown();
    }

    // The open menu is the active popup, or null when none is open.
    static QMenu *openMenu() { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); }

    // Drops the '&' that marks an item's letter, giving the text as shown.
    static QString VisibleText(QString text) { return text.remove(u'&'); }

    PassesWindow *passesWindow() const { return window->findChild<PassesWindow *>(); }

    std::unique_ptr<Unattended> unattended;
};

TEST_F(Keyboard, AltWithAMenusLetterOrF10OpensIt)
{
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char *menu;
    } cases[] = {{Qt::Key_F, Qt::AltModifier, "File"}, {Qt::Key_O, Qt::AltModifier, "Options"}, {Qt::Key_F10, {}, "File"}};
    // After each case Escape closes the menu and a second Escape leaves the menu bar, so the next
    // case starts with no menu open.
    for (const auto &c : cases) {
        QTest::keyClick(window.get(), c.key, c.modifiers);
        QMenu *menu = openMenu();
        ASSERT_NE(menu, nullptr) << c.menu;
        EXPECT_EQ(VisibleText(menu->title()), QLatin1String(c.menu));
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(window->menuBar(), Qt::Key_Escape);
        EXPECT_EQ(openMenu(), nullptr) << c.menu;
    }
    QTest::keyClick(window.get(), Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(visibleAboutWindows().size(), 1) << "Alt+I is the Info command itself";
    visibleAboutWindows().first()->close();
}

// Each item has a letter of its own in its menu; the texts read as before, the letter underlined.
TEST_F(Keyboard, EveryItemHasALetterOfItsOwn)
{
    for (QAction *title : window->menuBar()->actions()) {
        QSet<QChar> letters;
        const QList<QAction *> items = title->menu() ? title->menu()->actions() : QList<QAction *>{};
        for (QAction *item : items) {
            // Takes the character after the first '&', lowercased so two letters differing only in
            // case still clash; with no '&' it reads the first character and the check below
            // reports the item.
            const QChar letter = item->text().at(item->text().indexOf(u'&') + 1).toLower();
            EXPECT_GE(item->text().indexOf(u'&'), 0) << item->text().toStdString();
            EXPECT_FALSE(letters.contains(letter)) << item->text().toStdString();
            letters.insert(letter);
        }
    }
    // Alt+O opens Options, P opens the passes window, which must take the focus; Escape in it
    // hides it.
    QTest::keyClick(window.get(), Qt::Key_O, Qt::AltModifier);
    ASSERT_NE(openMenu(), nullptr);
    QTest::keyClick(openMenu(), Qt::Key_P);
    ASSERT_NE(passesWindow(), nullptr);
    EXPECT_TRUE(passesWindow()->isVisible());
    EXPECT_TRUE(WaitFor([&] { return QApplication::activeWindow() == passesWindow(); }, 1000));
    QTest::keyClick(passesWindow(), Qt::Key_Escape);
    EXPECT_FALSE(passesWindow()->isVisible());
}

TEST_F(Keyboard, TabStartsAtTcpClientAndGoesAlongTheTopRowIntoThePage)
{
    // Records the focused widget's name, then again after each Tab press.
    const auto tabbing = [&](int presses) {
        QStringList order{QApplication::focusWidget()->objectName()};
        for (int i = 0; i < presses; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        return order.join(u' ').toStdString();
    };
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Seven presses go round once: after Check3 focus comes back to Check5.
    EXPECT_EQ(tabbing(7), "Check5 Combo1 qt_tabwidget_tabbar RichTextBox1 Check1 Check2 Check3 Check5");
    // On the second page Tab goes from the tab bar into that page's own widgets.
    element<QTabWidget>("SSTab1")->setCurrentIndex(1);
    element("Check5")->setFocus();
    EXPECT_EQ(tabbing(5), "Check5 Combo1 qt_tabwidget_tabbar Check4 Command2 Text3");
}

} // namespace
