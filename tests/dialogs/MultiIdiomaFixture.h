/*
 * Builds a language list in memory and, from it, multi-language values for tests. The constructor
 * fills the shared globals, and value() initialises each new object with those same globals before
 * writing its texts, so the values rely on the list being complete.
 */
#pragma once

#include "core/isoCodeList.h"
#include "core/isoVariablesGlobals.h"
#include "core/isoVersioIdiomatica.h"

#include <QMap>
#include <memory>

namespace kelmo::test {

// Metadata languages without a database: Catalan first (the metaset language), then six more.
struct LanguagesFixture {
    GlobalsPtr globals = std::make_shared<isoVariablesGlobals>();

    LanguagesFixture()
    {
        const struct {
            const char *code, *english, *catalan;
        } languages[] = {{"ca", "Catalan", "Català"}, {"es", "Spanish", "Castellà"}, {"en", "English", "Anglès"},
            {"fr", "French", "Francès"}, {"de", "German", "Alemany"}, {"it", "Italian", "Italià"},
            {"pt", "Portuguese", "Portuguès"}};
        qint16 id = 0;
        for (const auto &l : languages) {
            auto e = std::make_shared<isoCodeListElement>();
            const QString code = QString::fromLatin1(l.code);
            // Ids are raised before use, so they run from 1 for Catalan to 7 for Portuguese. The
            // Catalan names hold accented letters and need the UTF-8 conversion.
            e->posarValors(++id, QString::fromLatin1(l.english), code, QString::fromUtf8(l.catalan), code,
                QString::fromLatin1(l.english), code);
            globals->languageCode->Add(e);
        }
        // Has to follow the loop, as the entry must be in the list first.
        globals->idiomaDelMetaset = globals->languageCode->Item(1);
    }

    // A value with the given texts by language code.
    VersioIdiomaticaPtr value(const QMap<QString, QString> &texts) const
    {
        auto vi = std::make_shared<isoVersioIdiomatica>();
        vi->Inicialitzar(globals);
        // Keys must be language codes from the list, such as "es".
        for (auto it = texts.begin(); it != texts.end(); ++it)
            vi->campIdiomatic.Item(it.key())->str = it.value();
        return vi;
    }
};

} // namespace kelmo::test
