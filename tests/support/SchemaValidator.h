#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace kelmo::test {

// Checks documents against the ISO 19139 metadata schemas (gmd.xsd with what it imports): those
// of the project's schemas/ folder, or of the folder named by KELMO_SCHEMAS. The schemas are
// compiled once per test program.
class SchemaValidator {
public:
    ~SchemaValidator();
    SchemaValidator(const SchemaValidator &) = delete;
    SchemaValidator &operator=(const SchemaValidator &) = delete;

    // The validator, or null with the reason (naming the file that is missing or that does not
    // compile) when the schemas cannot be loaded whole; a test then fails with that reason.
    static const SchemaValidator *instance(QString *reason);

    // What the schemas refuse in the document, one "line N: message" each; empty when valid.
    QStringList validate(const QByteArray &document) const;
    QStringList validateFile(const QString &path) const;

private:
    SchemaValidator() = default;

    void *m_schema = nullptr; // xmlSchemaPtr, kept opaque so that tests need no libxml2 header
};

} // namespace kelmo::test
