/*
 * Test fixture that runs a real Station with its MainWindow shown on the offscreen platform, on
 * top of StationFixture's directory and clock. startWithWindow builds the station, then the window
 * over it, hooks two station signals into the event log and a counter, runs start-up and waits for
 * it to finish before showing the window. The other helpers find named children of the window,
 * visible About windows among the top-level widgets, a pane's text as lines, and conf.ini as text.
 * A test that restarts must drop window before station, since the window is built on a reference
 * to the station.
 */
#pragma once

// The main window on a real station with a real KISS server, offscreen.
#include "window/mainwindow.h"
#include "stationfixture.h"

#include <QApplication>
#include <QPlainTextEdit>

inline StationOptions NoFilter()
{
    StationOptions options;
    options.noFilter = true;
    return options;
}

inline QColor TextColour(const QWidget *widget)
{
    return widget->palette().color(QPalette::WindowText);
}

class Window : public StationFixture {
protected:
    // The window exists before the start-up sequence runs, as in the program.
    void startWithWindow(StationOptions options = {})
    {
        // The fixture's directory always replaces any stationDir the caller set, so each start
        // reads and writes the test's own files.
        options.stationDir = dir.path();
        station = std::make_unique<Station>(clock, options);
        window = std::make_unique<MainWindow>(*station);
        QObject::connect(station.get(), &Station::eventLogAdded,
                         [this](const QString &entry) { eventLog.append(entry); });
        QObject::connect(station.get(), &Station::receptionDisplaysCleared,
                         [this] { ++selections; });
        bool finished = false;
        // The flag is set only by startUpFinished; WaitFor below polls it, so the window is shown
        // only after the whole start-up sequence has run.
        QObject::connect(station.get(), &Station::startUpFinished, [&finished] { finished = true; });
        // A failed ASSERT in this void helper ends only the helper, not the calling test, so
        // callers go on with a window that may not be shown.
        ASSERT_TRUE(station->startUp());
        ASSERT_TRUE(WaitFor([&] { return finished; }));
        window->show();
    }

    template <class Widget = QWidget>
    Widget *element(const char *name) const
    {
        auto *found = window->findChild<Widget *>(QLatin1String(name));
        // EXPECT rather than ASSERT, so a missing child is reported under its name and the caller
        // receives null.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    QAction *menuItem(const char *name) const { return element<QAction>(name); }

    QList<QWidget *> visibleAboutWindows() const
    {
        QList<QWidget *> found;
        // Only visible windows named Info count, so an About window that has been closed is not
        // counted again.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->objectName() == QStringLiteral("Info") && w->isVisible())
                found.append(w);
        }
        return found;
    }

    QStringList lines(const char *pane) const
    {
        // Splitting on '\n' gives one empty string for an empty pane, so first() is always valid.
        return element<QPlainTextEdit>(pane)->toPlainText().split(u'\n');
    }

    QString confIni() const { return QString::fromLatin1(dir.read(QStringLiteral("conf.ini"))); }

    std::unique_ptr<MainWindow> window;
    // Counts receptionDisplaysCleared signals since the last start.
    int selections = 0;
};
