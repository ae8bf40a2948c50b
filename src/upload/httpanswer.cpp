#include "upload/httpanswer.h"

UploadVerdict VerdictOf(int status)
{
    if (status >= 200 && status <= 299)
        return UploadVerdict::Ok;
    if (status >= 400 && status <= 599)
        return UploadVerdict::Fail;
    return UploadVerdict::Neither;
}

QString AnswerLogText(const HttpAnswer &answer)
{
    if (answer.state == HttpAnswer::State::Complete)
        return QString(answer.headers).replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    const QString code = QString::number(answer.responseCode);
    return (answer.responseCode < 0 ? code : u' ' + code) + QStringLiteral(": ") + answer.responseInfo;
}
