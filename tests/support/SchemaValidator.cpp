#include "SchemaValidator.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <libxml/parser.h>
#include <libxml/xmlschemas.h>
#include <memory>

namespace kelmo::test {

namespace {

const char *const kEntryPoint = "ogc/iso/19139/20070417/gmd/gmd.xsd";

// The error is const only in newer libxml2.
// A message names its file when it has one: a schema that is missing or broken.
const auto collect = [](void *userData, auto *error) {
    auto *messages = static_cast<QStringList *>(userData);
    const QString where = error->file ? QString::fromUtf8(error->file) + QLatin1Char(' ') : QString();
    messages->append(
        where + QStringLiteral("line %1: %2").arg(error->line).arg(QString::fromUtf8(error->message).trimmed()));
};

QString schemasFolder()
{
    const QString fromEnvironment = qEnvironmentVariable("KELMO_SCHEMAS");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QStringLiteral(KELMO_SOURCE_DIR "/schemas");
}

struct Compiled {
    std::unique_ptr<SchemaValidator> validator;
    QString reason;
};

} // namespace

SchemaValidator::~SchemaValidator()
{
    xmlSchemaFree(static_cast<xmlSchemaPtr>(m_schema));
}

const SchemaValidator *SchemaValidator::instance(QString *reason)
{
    static const Compiled compiled = [] {
        Compiled result;
        // The schemas import one another by relative paths; a canonical start loads each file once.
        const QString entry
            = QDir(QFileInfo(schemasFolder()).canonicalFilePath()).filePath(QString::fromLatin1(kEntryPoint));
        if (!QFileInfo::exists(entry)) {
            result.reason = QStringLiteral("the ISO 19139 schema file %1 is missing from %2")
                                .arg(QString::fromLatin1(kEntryPoint), schemasFolder());
            return result;
        }
        QStringList messages;
        xmlSchemaParserCtxtPtr parser = xmlSchemaNewParserCtxt(QFile::encodeName(entry).constData());
        xmlSchemaSetParserStructuredErrors(parser, collect, &messages);
        xmlSchemaPtr schema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        // An import whose file is missing is only a warning to libxml2, which then compiles what is
        // left; the whole set compiles without a word, so any word is a failure.
        if (!schema || !messages.isEmpty()) {
            xmlSchemaFree(schema);
            result.reason = QStringLiteral("the ISO 19139 schemas of %1 do not load: ").arg(schemasFolder())
                + messages.join(QLatin1String("; "));
            return result;
        }
        result.validator.reset(new SchemaValidator);
        result.validator->m_schema = schema;
        return result;
    }();
    if (reason)
        *reason = compiled.reason;
    return compiled.validator.get();
}

QStringList SchemaValidator::validate(const QByteArray &document) const
{
    QStringList messages;
    xmlDocPtr doc = xmlReadMemory(
        document.constData(), int(document.size()), nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    if (!doc)
        return {QStringLiteral("not well-formed XML")};
    xmlSchemaValidCtxtPtr context = xmlSchemaNewValidCtxt(static_cast<xmlSchemaPtr>(m_schema));
    xmlSchemaSetValidStructuredErrors(context, collect, &messages);
    const int status = xmlSchemaValidateDoc(context, doc);
    xmlSchemaFreeValidCtxt(context);
    xmlFreeDoc(doc);
    if (status != 0 && messages.isEmpty())
        messages.append(QStringLiteral("invalid (status %1)").arg(status));
    return messages;
}

QStringList SchemaValidator::validateFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + path};
    return validate(file.readAll());
}

} // namespace kelmo::test
