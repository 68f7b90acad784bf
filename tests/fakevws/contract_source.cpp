/*
 * Serves contract documents to the fake service and packs them into the CB64XML output argument.
 * ContractSource::document looks first among the documents put in from code, then at the
 * configured path. answerContractsQuery reads SYEAR and SINN from the request, fetches that
 * document or builds a refusal in its place, and writes the result base64-wrapped into the answer
 * payload.
 */
#include "contract_source.h"

#include <QFile>
#include <QFileInfo>

namespace {

QString keyOf(const QString& year, const QString& inn)
{
    // The key is also the file name stem in a folder: year 2025 and INN 7701234567 give
    // 2025_7701234567, which is read from 2025_7701234567.xml.
    return year + QLatin1Char('_') + inn;
}

std::optional<QByteArray> readFile(const QString& fileName)
{
    QFile file(fileName);
    // A missing or unreadable file gives nothing, while an empty file gives an empty document, not
    // nothing.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

QString argumentValue(pugi::xml_node requestPayload, const char* name)
{
    // The first XARGUMENT whose SNAME matches wins; an absent argument gives an empty string.
    for (pugi::xml_node arg : requestPayload.child("XARGUMENTS").children("XARGUMENT"))
        if (QByteArray(arg.child_value("SNAME")) == name)
            return QString::fromUtf8(arg.child_value("VALUE"));
    return QString();
}

QByteArray refusedContractDocument(const QString& text)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("RESULT");
    root.append_child("STATUS").text().set("ERROR");
    root.append_child("MESSAGE").text().set(text.toUtf8().constData());
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override { out.append(static_cast<const char*>(data), qsizetype(size)); }
    } writer;
    // pugixml escapes the message text on save, so any refusal text still makes well-formed XML.
    doc.save(writer, "", pugi::format_raw, pugi::encoding_utf8);
    return writer.out;
}

}  // namespace

void ContractSource::put(const QString& year, const QString& inn, const QByteArray& document)
{
    documents_.insert(keyOf(year, inn), document);
}

std::optional<QByteArray> ContractSource::document(const QString& year, const QString& inn) const
{
    const auto it = documents_.constFind(keyOf(year, inn));
    if (it != documents_.constEnd())
        return *it;
    // Documents put in from code ignore the INN filter; the filter applies to files only, and with
    // no path there is no file fallback at all.
    if (path_.isEmpty() || (!inn_.isEmpty() && inn != inn_))
        return std::nullopt;
    const QFileInfo info(path_);
    std::optional<QByteArray> file;
    if (info.isDir()) {
        // Only plain names reach the file system: a year or INN is never a path.
        const QString name = keyOf(year, inn);
        if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1String("..")))
            return std::nullopt;
        file = readFile(info.absoluteFilePath() + QLatin1Char('/') + name + QStringLiteral(".xml"));
    } else {
        file = readFile(path_);
    }
    if (file)
        file->replace("@YEAR@", year.toUtf8());
    return file;
}

QByteArray encodeContractDocument(const QByteArray& document)
{
    const QByteArray flat = document.toBase64();
    QByteArray wrapped;
    // For 100 base64 characters this gives a 64-character line, CR LF, then the last 36; an empty
    // document gives an empty string.
    for (qsizetype i = 0; i < flat.size(); i += 64) {
        if (i > 0)
            wrapped.append("\r\n");
        wrapped.append(flat.mid(i, 64));
    }
    return wrapped;
}

void answerContractsQuery(const ContractSource& source, pugi::xml_node requestPayload, pugi::xml_node payload)
{
    const QString year = argumentValue(requestPayload, "SYEAR");
    const QString inn = argumentValue(requestPayload, "SINN");
    const std::optional<QByteArray> document = source.document(year, inn);
    // A missing document still yields an OK answer, because the refusal travels inside the carried
    // document.
    const QByteArray carried = document ? *document
                                        : refusedContractDocument(QStringLiteral("Нет контрактов ИНН %1 за %2 год")
                                                                      .arg(inn, year));

    pugi::xml_node arg = payload.append_child("XARGUMENTS").append_child("XARGUMENT");
    arg.append_child("SNAME").text().set("CB64XML");
    arg.append_child("SDATA_TYPE").text().set("CLOB");
    arg.append_child("VALUE").text().set(encodeContractDocument(carried).constData());
}
