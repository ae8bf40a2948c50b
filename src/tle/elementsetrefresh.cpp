/*
 * Runs one refresh of the element-set file over a list of addresses, downloading them strictly one
 * after another. start() resets the gathered sets and arms one deadline for the whole run. Each
 * download's finished signal reaches collect(), which checks the body, logs skipped sets, appends
 * the usable ones and then starts the next address or concludes. conclude() drops repeated names,
 * refuses when a listed satellite would disappear, and otherwise writes the file. A run ends in
 * refuse(), which emits finished(false), or in finished(true) after the write.
 */
#include "tle/elementsetrefresh.h"

#include "common/files.h"
#include "omm/elementtext.h"
#include "tle/elementsetdownload.h"
#include "tle/tlelog.h"

#include <set>

namespace {

// Turns a check fault into the reason text of the event line; None gives an empty string, which
// collect() reads as success.
QString FaultText(const ElementCheckResult &check)
{
    switch (check.Fault) {
    case ElementCheckFault::Empty:
        return QStringLiteral("empty answer");
    case ElementCheckFault::HtmlPage:
        return QStringLiteral("a web page, not element sets");
    case ElementCheckFault::NoElementLines:
        return QStringLiteral("no element lines in the answer");
    case ElementCheckFault::NoNameLines:
        return QStringLiteral("element sets without name lines (two-line form); the station needs the three-line form "
                              "with a name line above each set, or OMM");
    case ElementCheckFault::Truncated:
        return QStringLiteral("the answer is cut off");
    case ElementCheckFault::Malformed:
        return QStringLiteral("the answer cannot be read: ") + QString::fromStdString(check.FaultDetail);
    case ElementCheckFault::NoValidSet:
        return QStringLiteral("no usable element set (complete, correct checksums, numbers in range)");
    case ElementCheckFault::None:
        break;
    }
    return {};
}

QString UrlList(const QList<QUrl> &urls)
{
    QStringList texts;
    for (const QUrl &url : urls)
        texts << url.toDisplayString();
    return texts.join(QStringLiteral(", "));
}

} // namespace

ElementSetRefresh::ElementSetRefresh(const QList<QUrl> &urls, const QString &tleFilePath, QObject *parent)
    : QObject(parent), urls_(urls), tleFilePath_(tleFilePath)
{
    deadline_.setSingleShot(true);
    deadline_.setInterval(DefaultDeadlineMs);
    connect(&deadline_, &QTimer::timeout, this, &ElementSetRefresh::timeOut);
}

void ElementSetRefresh::start()
{
    // download_ stays non-null for the whole run, since collect() starts the next download before
    // returning, so a start() during a run is ignored.
    if (isRunning())
        return;
    sets_.clear();
    skipped_ = 0;
    // An empty list is refused at once, before the deadline is armed, so finished(false) is
    // emitted from inside start().
    if (urls_.isEmpty()) {
        refuse(QStringLiteral("no address in TLE_URL"));
        return;
    }
    deadline_.start();
    startDownload(0);
}

// One address after the other, so that the first address's set of a satellite is the one kept.
void ElementSetRefresh::startDownload(int index)
{
    // The download is parented to this object, and the index is captured so that collect() knows
    // which address answered.
    download_ = new ElementSetDownload(network_, urls_.at(index), this);
    connect(download_, &ElementSetDownload::finished, this,
            [this, index](const QByteArray &body, const QString &error) { collect(index, body, error); });
    download_->start();
}

void ElementSetRefresh::collect(int index, const QByteArray &body, const QString &error)
{
    // deleteLater rather than delete, because collect() runs inside the download's own finished
    // signal.
    download_->deleteLater();
    download_ = nullptr;
    const ElementCheckResult check = CheckElementText(body);
    // A transfer error takes precedence over the check's fault; either one ends the whole run, so
    // one bad address refuses the refresh.
    const QString why = !error.isEmpty() ? error : FaultText(check);
    if (!why.isEmpty()) {
        conclude(QStringLiteral("%1 (%2)").arg(why, urls_.at(index).toDisplayString()));
        return;
    }
    for (const SkippedElementSet &skipped : check.Skipped)
        emit eventLine(urls_.at(index).toDisplayString() + QStringLiteral(" ")
                       + QString::fromLatin1(SkippedSetText(skipped)));
    // Sets are appended in address order, which conclude() relies on to keep the first address's
    // set of a name.
    sets_.insert(sets_.end(), check.Valid.begin(), check.Valid.end());
    skipped_ += int(check.Skipped.size());
    if (index + 1 < urls_.size())
        startDownload(index + 1);
    else
        conclude(QString());
}

void ElementSetRefresh::timeOut()
{
    // Aborting the running download reports the timeout through its finished signal and so through
    // collect(); the 30000 ms default reads "within 30 s".
    if (download_)
        download_->abort(QStringLiteral("no complete answer within %1 s").arg(deadline_.interval() / 1000.0));
}

void ElementSetRefresh::conclude(const QString &failure)
{
    // The deadline is stopped on every outcome, failures included.
    deadline_.stop();
    if (!failure.isEmpty()) {
        refuse(failure);
        return;
    }
    // The same satellite from two addresses: the first address wins, as in the satellite list.
    std::set<std::string> names;
    std::vector<CheckedElementSet> unique;
    for (const CheckedElementSet &set : sets_) {
        // insert().second is false for a name already seen, so a later address's set of that name
        // is dropped.
        if (names.insert(set.Set.Name).second)
            unique.push_back(set);
    }
    // Checked against the sets with repeated names removed: a listed name that no address offered
    // refuses the write, and the old file stays.
    if (const QStringList lost = lostNames(unique); !lost.isEmpty()) {
        refuse(QStringLiteral("the answer lacks usable sets of %1, listed now").arg(lost.join(QStringLiteral(", "))));
        return;
    }
    QString error;
    // The file is written only after every check has passed, so a refused run leaves it as it was.
    if (!replaceFile(unique, error)) {
        refuse(error);
        return;
    }
    // Reports the count after repeated names were removed, together with every address; the
    // skipped count adds up what each address reported as skipped.
    QString line = QStringLiteral("element sets updated: %1 sets from %2").arg(unique.size()).arg(UrlList(urls_));
    if (skipped_ > 0)
        line += QStringLiteral(" (%1 sets skipped)").arg(skipped_);
    emit eventLine(line);
    emit finished(true);
}

bool ElementSetRefresh::replaceFile(const std::vector<CheckedElementSet> &sets, QString &error) const
{
    // WriteWholeFile returns empty text on success and otherwise the failure, which is prefixed to
    // form the refusal reason.
    const QString failed = WriteWholeFile(tleFilePath_, ElementFileText(sets));
    if (!failed.isEmpty())
        error = QStringLiteral("cannot write ") + failed;
    return failed.isEmpty();
}

QStringList ElementSetRefresh::lostNames(const std::vector<CheckedElementSet> &sets) const
{
    // Names are compared exactly, case included; when nothing is listed, no name can be lost.
    std::set<QString> offered;
    for (const CheckedElementSet &set : sets)
        offered.insert(QString::fromLatin1(set.Set.Name));
    QStringList lost;
    for (const QString &name : listed_) {
        if (!offered.contains(name))
            lost << name;
    }
    return lost;
}

void ElementSetRefresh::refuse(const QString &why)
{
    qCInfo(lcTle) << "refresh refused:" << why;
    // The event line gives the reason and the path of the file that was kept.
    emit eventLine(QStringLiteral("element sets not updated: %1; %2 kept").arg(why, tleFilePath_));
    emit finished(false);
}

QList<QUrl> ElementSetUrls(const QString &setting)
{
    QList<QUrl> urls;
    for (const QString &text : setting.split(u' ', Qt::SkipEmptyParts)) {
        const QUrl url(text.trimmed(), QUrl::StrictMode);
        if (url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https")))
            urls << url;
    }
    return urls;
}
