/*
 * Builds the dialog that gathers a new station's conf.ini answers. The constructor lays out one
 * line edit per answer, prefilled from a default NewStation, and ties every edit's textChanged to
 * check(). check() runs problems() and either lists them in red with the create button off, or
 * lists notes() instead. problems() gathers the file-local field checks and elementSetsProblem(),
 * which reads the chosen file from disk each time any field changes. answers() turns the typed
 * texts into the NewStation that conf.ini gets.
 */
#include "window/newstationdialog.h"

#include "common/files.h"
#include "omm/elementtext.h"
#include "station/position.h"
#include "station/uploadidentity.h"
#include "window/pictures.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <QVBoxLayout>

#include <optional>

namespace {

QLineEdit *Field(const QString &name, const QString &text, const QString &hint)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    return field;
}

// Empty when ReadPosition yields degrees; otherwise the field's name, its trimmed text in quotes
// and the reading's own problem text, e.g. Latitude: "95" followed by that problem.
QString PositionProblem(const QString &what, const QLineEdit *field, PositionAxis axis)
{
    const PositionReading reading = ReadPosition(field->text(), axis);
    return reading.degrees ? QString() : QStringLiteral("%1: \"%2\" %3").arg(what, field->text().trimmed(), reading.problem);
}

// The checks run in order on the trimmed text and stop at the first, so a blank entry reports only
// "missing", and an entry with a space reports the character rule before the length rule.
QString CallSignProblem(const QString &callSign)
{
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z0-9/-]+$"));
    if (callSign.trimmed().isEmpty())
        return QStringLiteral("Call sign: missing");
    if (!valid.match(callSign.trimmed()).hasMatch())
        return QStringLiteral("Call sign: letters, digits, \"/\" and \"-\" only");
    if (callSign.trimmed().size() > MaxCallSignLength)
        return QStringLiteral("Call sign: at most %1 characters").arg(MaxCallSignLength);
    return {};
}

QString ServerProblem(const QString &server)
{
    if (server.trimmed().isEmpty())
        return {};
    const QUrl url(server.trimmed(), QUrl::StrictMode);
    const bool web = url.scheme() == u"http" || url.scheme() == u"https";
    return url.isValid() && web && !url.host().isEmpty()
               ? QString()
               : QStringLiteral("Telemetry server: an address starting http:// or https://, or nothing for now");
}

} // namespace

QString NoElementSetsYetLine()
{
    return QStringLiteral("conf.ini was written without an element-set file: the satellite list stays empty until "
                          "TLEFILE in conf.ini names one (then start Tellwick again)");
}

NewStationDialog::NewStationDialog(const QString &stationDir, QWidget *parent)
    : QDialog(parent), stationDir_(stationDir)
{
    // Every field starts from the defaults of NewStation except the element-set file, which starts
    // empty.
    const NewStation defaults;
    callSign_ = Field(QStringLiteral("callSign"), defaults.callSign, QString());
    latitude_ = Field(QStringLiteral("latitude"), defaults.latitude, QStringLiteral("52.52, or 33.9S"));
    longitude_ = Field(QStringLiteral("longitude"), defaults.longitude, QStringLiteral("13.40, or 70.6W"));
    server_ = Field(QStringLiteral("server"), defaults.server, QStringLiteral("none yet"));
    elementSets_ = Field(QStringLiteral("elementSets"), QString(), QStringLiteral("later"));
    auto *choose = new QPushButton(QStringLiteral("Choose\u2026"));
    choose->setObjectName(QStringLiteral("chooseElementSets"));
    // Without this, Enter in a field could press Choose instead of the dialog's create button.
    choose->setAutoDefault(false);
    connect(choose, &QPushButton::clicked, this, &NewStationDialog::chooseElementSets);
    auto *elementSetsRow = new QHBoxLayout;
    elementSetsRow->addWidget(elementSets_);
    elementSetsRow->addWidget(choose);

    setWindowTitle(QStringLiteral("conf.ini not found"));
    setWindowIcon(ProgramIcon());
    auto *intro = new QLabel(QStringLiteral("conf.ini not found in %1.\nCreate one for a new station there?")
                                 .arg(QDir::toNativeSeparators(stationDir)));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Call sign:"), callSign_);
    form->addRow(QStringLiteral("Latitude (degrees):"), latitude_);
    form->addRow(QStringLiteral("Longitude (degrees):"), longitude_);
    form->addRow(QStringLiteral("Telemetry server URL:"), server_);
    form->addRow(QStringLiteral("Element-set file:"), elementSetsRow);
    checks_ = new QLabel;
    checks_->setObjectName(QStringLiteral("checks"));
    // Problems quote what was typed, which must not be read as rich text.
    checks_->setTextFormat(Qt::PlainText);
    checks_->setWordWrap(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    create_ = buttons->button(QDialogButtonBox::Ok);
    create_->setText(QStringLiteral("Create conf.ini"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(checks_);
    layout->addWidget(buttons);
    for (QLineEdit *field : {callSign_, latitude_, longitude_, server_, elementSets_})
        connect(field, &QLineEdit::textChanged, this, &NewStationDialog::check);
    // Run once here so the button and the text below the form match the prefilled defaults before
    // any typing.
    check();
}

// Problems in red, and the button stays off while there are any; otherwise the notes.
void NewStationDialog::check()
{
    const QStringList wrong = problems();
    create_->setEnabled(wrong.isEmpty());
    // Notes are shown only when there is no problem at all.
    checks_->setText((wrong.isEmpty() ? notes() : wrong).join(u'\n'));
    checks_->setStyleSheet(wrong.isEmpty() ? QString() : QStringLiteral("color: #C00000"));
}

QStringList NewStationDialog::problems() const
{
    QStringList wrong;
    for (const QString &problem : {CallSignProblem(callSign_->text()),
                                   PositionProblem(QStringLiteral("Latitude"), latitude_, PositionAxis::Latitude),
                                   PositionProblem(QStringLiteral("Longitude"), longitude_, PositionAxis::Longitude),
                                   ServerProblem(server_->text()), elementSetsProblem()}) {
        if (!problem.isEmpty())
            wrong.append(problem);
    }
    return wrong;
}

QStringList NewStationDialog::notes() const
{
    QStringList notes;
    const QString callSign = callSign_->text().trimmed();
    // The note appears only when the entry has lower-case letters; answers() writes it in capitals
    // either way.
    if (callSign != callSign.toUpper())
        notes.append(QStringLiteral("The call sign is written in capitals: %1").arg(callSign.toUpper()));
    if (elementSets_->text().trimmed().isEmpty())
        notes.append(QStringLiteral("No element-set file yet: the satellite list stays empty until TLEFILE in conf.ini names one"));
    return notes;
}

// The file must hold element lines, not a web page or an error text.
QString NewStationDialog::elementSetsProblem() const
{
    const QString path = elementSets_->text().trimmed();
    if (path.isEmpty())
        return {};
    // A relative entry is resolved against the station directory, not the working directory.
    const QString absolute = QDir(stationDir_).absoluteFilePath(path);
    const FileRead file = ReadWholeFile(absolute);
    if (!file.ok())
        return QStringLiteral("Element-set file: %1").arg(file.error);
    // These four faults count as no element sets; any other fault value passes.
    switch (CheckElementText(file.bytes).Fault) {
    case ElementCheckFault::Empty:
    case ElementCheckFault::HtmlPage:
    case ElementCheckFault::NoElementLines:
    case ElementCheckFault::Malformed:
        return QStringLiteral("Element-set file: %1 holds no element sets").arg(QDir::toNativeSeparators(absolute));
    default:
        return {};
    }
}

void NewStationDialog::chooseElementSets()
{
    // Opens in the station directory without blocking and deletes itself when closed; a chosen
    // file becomes the field's text, whose textChanged runs check() again.
    auto *picker = new QFileDialog(this, QStringLiteral("Element-set file"), stationDir_);
    picker->setObjectName(QStringLiteral("elementSetsPicker"));
    picker->setFileMode(QFileDialog::ExistingFile);
    picker->setAttribute(Qt::WA_DeleteOnClose);
    connect(picker, &QFileDialog::fileSelected, elementSets_, &QLineEdit::setText);
    picker->open();
}

NewStation NewStationDialog::answers() const
{
    // A readable position goes out as PositionUploadText of the trimmed text and its degrees; an
    // unreadable one goes out as typed.
    const auto position = [](const QLineEdit *field, PositionAxis axis) {
        const std::optional<double> degrees = ReadPosition(field->text(), axis).degrees;
        return degrees ? PositionUploadText(field->text().trimmed(), *degrees) : field->text();
    };
    // A file in the station directory is named relative to it, so the station can move with its files.
    QString elementSets = elementSets_->text().trimmed();
    const QString relative = QDir(stationDir_).relativeFilePath(elementSets);
    if (!elementSets.isEmpty() && !relative.startsWith(QStringLiteral("..")))
        elementSets = relative;
    return {callSign_->text().trimmed().toUpper(), position(latitude_, PositionAxis::Latitude),
            position(longitude_, PositionAxis::Longitude), server_->text().trimmed(), elementSets};
}
