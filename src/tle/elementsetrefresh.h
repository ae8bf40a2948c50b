#pragma once

#include "track/elementcheck.h"

#include <QList>
#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QStringList>
#include <QTimer>
#include <QUrl>

class ElementSetDownload;

// Fetches the element sets from every address, checks them, and replaces the element-set file
// (atomically) only when every address gave at least one usable set, none was cut off, and no
// satellite listed now would be lost. A bad set is skipped with one event-log line naming the
// address, its line and the reason; one more line tells the outcome.
class ElementSetRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int DefaultDeadlineMs = 30000;

    ElementSetRefresh(const QList<QUrl> &urls, const QString &tleFilePath, QObject *parent = nullptr);

    // The whole refresh, every address included, must end within this time.
    void setDeadlineMs(int ms) { deadline_.setInterval(ms); }
    bool isRunning() const { return download_ != nullptr; }
    const QList<QUrl> &urls() const { return urls_; }
    // The satellites the station lists: a refresh that would lose one of them is refused.
    void setListedNames(const QStringList &names) { listed_ = names; }

public slots:
    // Does nothing while a refresh is running.
    void start();

signals:
    void eventLine(const QString &text);
    // `replaced`: the file now holds the new sets.
    void finished(bool replaced);

private:
    void startDownload(int index);
    void collect(int index, const QByteArray &body, const QString &error);
    void timeOut();
    // `failure` is empty when every address gave good sets.
    void conclude(const QString &failure);
    bool replaceFile(const std::vector<CheckedElementSet> &sets, QString &error) const;
    void refuse(const QString &why);
    QStringList lostNames(const std::vector<CheckedElementSet> &sets) const;

    QList<QUrl> urls_;
    QString tleFilePath_;
    QNetworkAccessManager network_;
    QTimer deadline_;
    ElementSetDownload *download_ = nullptr;
    std::vector<CheckedElementSet> sets_;
    int skipped_ = 0;
    QStringList listed_;
};

// The addresses of a TLE_URL value: blank-separated, each a valid http or https URL.
QList<QUrl> ElementSetUrls(const QString &setting);
