#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelmo::test {

// Checks documents against the ISO 19139 metadata schemas (gmd.xsd with what it imports), which
// stay outside the project: in the folder named by KELMO_SCHEMAS, else in ../shared/schemas beside
// the source folder. The schemas are compiled once per test program.
class SchemaValidator {
public:
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator &) = delete;
    SchemaValidator &operator=(const SchemaValidator &) = delete;

    // The validator, or null with the reason when the schemas cannot be found or compiled; a
    // test then skips itself with that reason.
    static const SchemaValidator *instance(QString *reason);

    // What the schemas refuse in the document, one "line N: message" each; empty when valid.
    QStringList validate(const QByteArray &document) const;
    QStringList validateFile(const QString &path) const;

private:
    SchemaValidator() = default;

    void *m_schema = nullptr; // xmlSchemaPtr, kept opaque so that tests need no libxml2 header
};

} // namespace kelmo::test
