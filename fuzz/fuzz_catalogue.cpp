// The catalogue lookup and check on any sat_app.ini; the name to look up comes from the input too.
#include "kiss/catalogue.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype nameBytes = qMin<qsizetype>(data[0] % 16, qsizetype(size - 1));
    const QString name = QString::fromLatin1(reinterpret_cast<const char *>(data) + 1, nameBytes);
    const QByteArray content(reinterpret_cast<const char *>(data) + 1 + nameBytes, qsizetype(size - 1 - nameBytes));
    const std::optional<QStringList> line = FindCatalogueLine(content, name);
    if (line && (line->size() > 4 || !SameSatelliteName(line->value(0), name)))
        std::abort();
    CheckCatalogue(content, {name, QStringLiteral("AO-73")}, [](const QString &program) {
        return program.size() % 2 == 0;
    });
    return 0;
}
