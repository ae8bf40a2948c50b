#include "window/newstationdialog.h"

#include "window/pictures.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit *Field(const QString &name, const QString &text, const QString &hint)
{
    auto *field = new QLineEdit(text);
    field->setObjectName(name);
    field->setPlaceholderText(hint);
    return field;
}

} // namespace

NewStationDialog::NewStationDialog(const QString &stationDir, QWidget *parent)
    : QDialog(parent)
{
    const NewStation defaults;
    callSign_ = Field(QStringLiteral("callSign"), defaults.callSign, QString());
    latitude_ = Field(QStringLiteral("latitude"), defaults.latitude, QStringLiteral("52.52, or 33.9S"));
    longitude_ = Field(QStringLiteral("longitude"), defaults.longitude, QStringLiteral("13.40, or 70.6W"));
    server_ = Field(QStringLiteral("server"), defaults.server, QStringLiteral("none yet"));

    setWindowTitle(QStringLiteral("conf.ini not found"));
    setWindowIcon(ProgramIcon());
    auto *intro = new QLabel(QStringLiteral("conf.ini not found in %1.\nCreate one for a new station there?")
                                 .arg(QDir::toNativeSeparators(stationDir)));
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Call sign:"), callSign_);
    form->addRow(QStringLiteral("Latitude (degrees):"), latitude_);
    form->addRow(QStringLiteral("Longitude (degrees):"), longitude_);
    form->addRow(QStringLiteral("Telemetry server URL:"), server_);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Create conf.ini"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

NewStation NewStationDialog::answers() const
{
    return {callSign_->text(), latitude_->text(), longitude_->text(), server_->text()};
}
