/*
 * Splits a form body by walking from one delimiter to the next, cutting each part at its blank
 * line into headers and content.
 */
#include "tools/devserver/multipart_body.h"

#include <QRegularExpression>

namespace belmiq::devserver {

namespace {

QString parameter(const QByteArray& header, const QString& name) {
    const QRegularExpression pattern(name + QStringLiteral("=\"([^\"]*)\""));
    return pattern.match(QString::fromUtf8(header)).captured(1);
}

} // namespace

std::optional<MultipartBody> MultipartBody::parse(const QByteArray& contentType, const QByteArray& body) {
    const qsizetype at = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || at < 0)
        return std::nullopt;
    // The 9 is the length of "boundary=". Quotes around the value are dropped, so boundary="ab"
    // and boundary=ab both give the delimiter --ab.
    QByteArray boundary = contentType.mid(at + 9).trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;

    MultipartBody result;
    qsizetype position = body.indexOf(delimiter);
    if (position < 0)
        return std::nullopt;
    while (true) {
        position += delimiter.size();
        // Two dashes right after a delimiter mark the closing one, and only there does the walk
        // end with a result.
        if (body.mid(position, 2) == "--")
            return result;
        const qsizetype headersStart = position + 2; // after CR LF
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", headersStart);
        const qsizetype next = body.indexOf("\r\n" + delimiter, headersEnd);
        if (headersEnd < 0 || next < 0)
            return std::nullopt;
        const QByteArray headers = body.mid(headersStart, headersEnd - headersStart);
        const QByteArray content = body.mid(headersEnd + 4, next - headersEnd - 4);
        QByteArray partType;
        for (const QByteArray& line : headers.split('\n'))
            if (line.toLower().startsWith("content-type:"))
                partType = line.mid(13).trimmed();
        const QString name = parameter(headers, QStringLiteral("name"));
        // A file name makes the part the file, and a later file part replaces an earlier one; text
        // fields keep their order and their duplicates.
        if (headers.contains("filename="))
            result.file = File{parameter(headers, QStringLiteral("filename")), QString::fromUtf8(partType), content};
        else
            result.fields.append({name, QString::fromUtf8(content)});
        // Steps over the CR LF so that position stands on the next delimiter, as the top of the
        // loop expects.
        position = next + 2;
    }
}

} // namespace belmiq::devserver
