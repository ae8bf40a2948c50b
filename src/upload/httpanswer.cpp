/*
 * Reduces an HTTP answer to a short reason line, a verdict by status class and one line of log
 * text.
 */
#include "upload/httpanswer.h"

QString AnswerReasonText(const QByteArray &body)
{
    QString text;
    // At most 800 bytes are decoded; "\r\n" or any run of breaks becomes one blank, because a
    // blank is added only when the text does not already end in one.
    for (const QChar c : QString::fromUtf8(body.left(4 * MaxReasonLength)).trimmed()) {
        if (c == u'\n' || c == u'\r' || c == u'\t') {
            if (!text.endsWith(u' '))
                text += u' ';
        } else if (c.category() != QChar::Other_Control) {
            text += c;
        }
        if (text.size() >= MaxReasonLength)
            break;
    }
    return text.left(MaxReasonLength);
}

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
    // A negative code carries its own minus, so -1 gives "-1: ..." and 5 gives " 5: ...".
    return (answer.responseCode < 0 ? code : u' ' + code) + QStringLiteral(": ") + answer.responseInfo;
}
