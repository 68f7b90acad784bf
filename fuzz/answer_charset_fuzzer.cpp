// libFuzzer target over the decoding of an answer's body: the input's first line is the
// answer's Content-Type, the rest its body. The decoded text then goes into the module
// document as any answer does.
#include "common/app_error.h"
#include "vws/answer_text.h"
#include "vws/doc_reader.h"

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype eol = input.indexOf('\n');
    const QByteArray contentType = eol < 0 ? input : input.left(eol);
    const QByteArray body = eol < 0 ? QByteArray() : input.mid(eol + 1);

    const QByteArray charset = charsetOf(contentType);
    if (charset != charset.toLower())
        std::abort();
    try {
        const QString text = answerBodyText(body, contentType);
        if (charset.isEmpty() && text != QString::fromUtf8(body))
            std::abort();
        // The bytes a received answer is loaded from are those of the same text.
        if (answerBodyUtf8(body, contentType) != text.toUtf8())
            std::abort();
        pugi::xml_document doc;
        (void)loadDocumentText(doc, text);
    } catch (const AppError&) {
        // An unknown charset, or a text that does not parse.
    }
    return 0;
}
