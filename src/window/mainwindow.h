#pragma once

#include "station/displaymodel.h"
#include "window/mainelements.h"

#include <QMainWindow>
#include <QPointer>

#include <memory>
#include <optional>

class AboutWindow;
class PassesWindow;
class QMenu;
class QMessageBox;
class Station;
class Unattended;
class WindowFeed;

// The main window. It decides nothing: it copies the station's display values onto its elements
// whenever they change, adds the pane entries as they come, and hands every command of the
// operator to the station.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(Station &station, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The Options items of an unattended station: update element sets now, follow passes, passes.
    void addUnattendedItems(Unattended &unattended);

public slots:
    void showAbout();
    // Shows at once what the station changed; otherwise the window catches up within ~100 ms.
    void showPending();
    void showPasses();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    void connectCommands();
    void connectStation();
    void showPanesSoFar();
    void showDisplay();
    void showCaption(const QString &caption);
    void showSatellites(const QStringList &names, const QString &shown);
    void showLabel10(const DisplayModel &display);
    void showDeviceLines(const DisplayModel &display);
    void showLabel16(const QString &text);
    void showHealth();
    void showChart();
    void placeWindow(std::optional<int> leftTwips, std::optional<int> topTwips);
    void askAboutQueuedRequests();
    void makeCatalogue();
    void closeAbout();

    Station &station_;
    WindowFeed *feed_;
    MainElements e_;
    std::unique_ptr<AboutWindow> about_; // no parent: it may stay open after this window closed
    QMenu *options_ = nullptr;
    Unattended *unattended_ = nullptr;
    PassesWindow *passes_ = nullptr; // a child: it goes with this window
    QPointer<QMessageBox> question_;
    bool closeConfirmed_ = false; // the operator answered Yes: close without asking again
};
