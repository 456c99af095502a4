#include "PreparedPageFormat.h"

#include "LongRuns.h"

#include <QDataStream>
#include <QIODevice>
#include <QImage>
#include <QStringDecoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <optional>

// The page as it is handed back, which the preparing program writes and the window reads: built into
// both, and into nothing of the windows.

namespace kelmo {

namespace {

constexpr quint32 kPageMagic = 0x4b504733; // "KPG3"

// What an answer is, as handed back.
enum class AnswerKind : qint8 { Picture, SameAs, Text, Bytes };

// A picture's pixels begin at a multiple of this in what is handed back, so that the window shows
// them where they were read.
constexpr qint64 kPixelsAlignment = 16;

// A page handed back past this keeps its pictures where they were handed back, so that the window
// holds them once; below it each picture is copied out, since Qt copies a picture whose pixels it does
// not own each time it lays out or paints it, and a small page costs little twice.
constexpr qint64 kPicturesKeptWhereHandedBack = qint64(32) << 20;

// Counts what passes through it to the device, which may be a pipe that knows no position.
class CountedDevice : public QIODevice {
public:
    explicit CountedDevice(QIODevice &target)
        : m_target(target)
    {
        open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    qint64 written() const { return m_written; }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        const qint64 n = m_target.write(data, size);
        if (n > 0)
            m_written += n;
        return n;
    }

private:
    QIODevice &m_target;
    qint64 m_written = 0;
};

void writePicture(QDataStream &out, const CountedDevice &counted, const QImage &picture)
{
    out << qint32(picture.width()) << qint32(picture.height()) << qint32(picture.format()) << picture.colorTable()
        << qint64(picture.bytesPerLine()) << qint64(picture.sizeInBytes());
    // The padding's length, then the padding, so that the pixels begin aligned.
    const qint64 padding = (kPixelsAlignment - (counted.written() + 1) % kPixelsAlignment) % kPixelsAlignment;
    out << quint8(padding);
    static const char zeros[kPixelsAlignment] = {};
    out.writeRawData(zeros, int(padding));
    out.writeRawData(reinterpret_cast<const char *>(picture.constBits()), int(picture.sizeInBytes()));
}

// A picture as it was handed back; on a large page its pixels stay there, the picture holding the
// bytes read, so that a window keeps them once instead of holding every picture twice.
std::optional<QImage> readPicture(QDataStream &in, const QByteArray &bytes)
{
    qint32 width = 0;
    qint32 height = 0;
    qint32 format = 0;
    QList<QRgb> colours;
    qint64 bytesPerLine = 0;
    qint64 size = 0;
    quint8 padding = 0;
    in >> width >> height >> format >> colours >> bytesPerLine >> size >> padding;
    if (in.status() != QDataStream::Ok || format <= QImage::Format_Invalid || format >= QImage::NImageFormats
        || width <= 0 || height <= 0 || padding >= kPixelsAlignment)
        return std::nullopt;
    // The shape a picture of this size and format has, to check what was handed back against.
    const QImage shape(1, 1, QImage::Format(format));
    if (shape.isNull() || bytesPerLine < (qint64(width) * shape.depth() + 7) / 8 || bytesPerLine % 4 != 0
        || bytesPerLine > bytes.size() || size != bytesPerLine * height || in.skipRawData(padding) != padding)
        return std::nullopt;
    const qint64 at = in.device()->pos();
    if (size > bytes.size() - at)
        return std::nullopt;
    in.skipRawData(int(size));
    const uchar *pixels = reinterpret_cast<const uchar *>(bytes.constData() + at);
    QImage picture;
    if (bytes.size() >= kPicturesKeptWhereHandedBack && reinterpret_cast<quintptr>(pixels) % 4 == 0) {
        auto *held = new QByteArray(bytes);
        picture = QImage(
            pixels, width, height, bytesPerLine, QImage::Format(format),
            [](void *kept) { delete static_cast<QByteArray *>(kept); }, held);
        if (picture.isNull())
            delete held;
    } else {
        picture = QImage(pixels, width, height, bytesPerLine, QImage::Format(format)).copy();
    }
    if (picture.isNull())
        return std::nullopt;
    if (!colours.isEmpty())
        picture.setColorTable(colours);
    return picture;
}

} // namespace

bool writePreparedPage(QIODevice &device, const PreparedPage &page)
{
    CountedDevice counted(device);
    QDataStream out(&counted);
    out.setVersion(QDataStream::Qt_6_0);
    out << kPageMagic << page.html << page.text << page.stoppedStylesheet << page.stoppedBound
        << qint32(page.picturesLeftOut) << qint32(page.styleSheetsLeftOut) << page.boundsMet.bytes
        << page.boundsMet.styleSheetBytes << page.boundsMet.pixels << qint64(page.windowCost.count())
        << qint64(page.layoutCost.count()) << qint32(page.answers.size());
    // Two addresses of one file were answered with one picture: it is handed back once.
    QHash<qint64, qint32> picturesWritten;
    qint32 index = 0;
    for (auto answer = page.answers.cbegin(); answer != page.answers.cend(); ++answer, ++index) {
        out << qint32(answer.key().first) << answer.key().second;
        const QVariant &value = answer.value();
        if (value.typeId() == QMetaType::QImage) {
            const QImage picture = value.value<QImage>();
            if (const auto written = picturesWritten.constFind(picture.cacheKey()); written != picturesWritten.cend()) {
                out << AnswerKind::SameAs << *written;
                continue;
            }
            picturesWritten.insert(picture.cacheKey(), index);
            out << AnswerKind::Picture;
            writePicture(out, counted, picture);
        } else if (value.typeId() == QMetaType::QString) {
            out << AnswerKind::Text << value.toString();
        } else {
            out << AnswerKind::Bytes << value.toByteArray();
        }
    }
    return out.status() == QDataStream::Ok;
}

std::optional<PreparedPage> readPreparedPage(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0;
    PreparedPage page;
    qint32 picturesLeftOut = 0;
    qint32 styleSheetsLeftOut = 0;
    qint32 count = 0;
    qint64 windowCost = 0;
    qint64 layoutCost = 0;
    in >> magic >> page.html >> page.text >> page.stoppedStylesheet >> page.stoppedBound >> picturesLeftOut
        >> styleSheetsLeftOut >> page.boundsMet.bytes >> page.boundsMet.styleSheetBytes >> page.boundsMet.pixels
        >> windowCost >> layoutCost >> count;
    if (in.status() != QDataStream::Ok || magic != kPageMagic || count < 0)
        return std::nullopt;
    page.picturesLeftOut = picturesLeftOut;
    page.styleSheetsLeftOut = styleSheetsLeftOut;
    page.windowCost = std::chrono::microseconds(windowCost);
    page.layoutCost = std::chrono::microseconds(layoutCost);
    QList<QVariant> read;
    for (qint32 i = 0; i < count; ++i) {
        qint32 type = 0;
        QUrl address;
        AnswerKind kind = AnswerKind::Bytes;
        in >> type >> address >> kind;
        QVariant value;
        switch (kind) {
        case AnswerKind::Picture: {
            const std::optional<QImage> picture = readPicture(in, bytes);
            if (!picture)
                return std::nullopt;
            value = *picture;
            break;
        }
        case AnswerKind::SameAs: {
            qint32 same = -1;
            in >> same;
            if (same < 0 || same >= read.size())
                return std::nullopt;
            value = read[same];
            break;
        }
        case AnswerKind::Text: {
            QString text;
            in >> text;
            value = text;
            break;
        }
        case AnswerKind::Bytes: {
            QByteArray data;
            in >> data;
            value = data;
            break;
        }
        }
        if (in.status() != QDataStream::Ok)
            return std::nullopt;
        read.append(value);
        page.answers.insert(std::pair(int(type), address), value);
    }
    return page;
}

platform::FoundFile pageFileOf(const QUrl &address)
{
    if (!address.isLocalFile()
        || !(address.host().isEmpty() || address.host().compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0))
        return platform::FoundFile(QByteArray());
    return platform::FoundFile(QByteArray::fromPercentEncoding(address.path(QUrl::FullyEncoded).toLatin1()));
}

namespace {

// The part decoded as its reader decoded it: in the encoding its declaration names, else by its
// byte order mark, else as UTF-8.
QString decodedPart(const QByteArray &bytes, const QString &declared)
{
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForName(declared.toLatin1());
    if (!encoding)
        encoding = QStringConverter::encodingForData(bytes);
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    return decoder.decode(bytes);
}

} // namespace

QString partOfPage(const QByteArray &firstBytes)
{
    const QByteArray bytes = firstBytes.left(kPageBounds.partBytes);
    QString text;
    {
        QXmlStreamReader reader(bytes);
        QXmlStreamWriter writer(&text);
        writer.setAutoFormatting(true);
        writer.setAutoFormattingIndent(2);
        // The characters of the part read as whole tokens, and the encoding the part declares.
        qint64 read = 0;
        QString declared;
        while (!reader.atEnd() && text.size() < kPageBounds.partCharacters) {
            reader.readNext();
            if (reader.hasError())
                break;
            // The declaration, when the document gives one, as the indented document has it.
            if (reader.tokenType() == QXmlStreamReader::StartDocument) {
                declared = reader.documentEncoding().toString();
                if (!reader.documentVersion().isEmpty()) {
                    writer.writeStartDocument(reader.documentVersion().toString());
                    read = reader.characterOffset();
                }
                continue;
            }
            writer.writeCurrentToken(reader);
            read = reader.characterOffset();
        }
        if (reader.error() == QXmlStreamReader::PrematureEndOfDocumentError) {
            // The reader gives nothing of the token the part cuts, which may be a text of the whole
            // part: it is shown as it came, after the start tag the writer still holds open.
            writer.writeCharacters(QString());
            const QString decoded = decodedPart(bytes, declared);
            text += QStringView(decoded).sliced(std::min<qint64>(read, decoded.size()));
        } else if (reader.hasError()) {
            // A part that is not XML to where it is cut (a server's HTML page, say) is shown as it came.
            text.clear();
        }
        // The writer begins each element after the first with a new line, the first too when no
        // declaration went before.
        if (text.startsWith(QLatin1Char('\n')))
            text.remove(0, 1);
    }
    if (text.isEmpty()) {
        QStringDecoder decoder(QStringConverter::encodingForHtml(bytes).value_or(QStringConverter::Utf8));
        text = decoder.decode(bytes);
    }
    text.truncate(kPageBounds.partCharacters);
    // Broken to be laid out, and still within the bound.
    text = breakLongRuns(text, PageText::Plain);
    text.truncate(kPageBounds.partCharacters);
    return text;
}

} // namespace kelmo
