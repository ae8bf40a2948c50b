#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// A station directory in a temporary folder, removed when the test ends.
class TempStation {
public:
    TempStation();
    QString path() const;
    QString file(const QString &name) const;
    // Writes `content` to `name` (relative to the station directory), making folders as needed.
    void write(const QString &name, const QByteArray &content) const;
    QByteArray read(const QString &name) const;
    bool exists(const QString &name) const;

private:
    QTemporaryDir dir_;
};
