#pragma once

#include <QString>
#include <QtGlobal>

namespace kelmo {

// The values the start-up reads once and the windows of every folder read later: the per-user values of section
// "Distribucio", the empty-date text and the help pages of the interface language.
struct Variables {
    QString comentariXML;
    QString dretsAutor;
    bool idiomaCAEnabled = false;
    bool idiomaESEnabled = false;
    bool idiomaENEnabled = false;
    QString URLPublicacio;
    // The interface language asked for at start-up ("CA", "ES", "EN"); a later switch of the
    // interface language stores its choice per user but leaves this value alone.
    QString ultimIdiomaCarregat;
    QString dataBuida;
    // The folder of the help pages of the interface language (its start page is "portada.htm").
    QString helpFile;
};

Variables &variables();

} // namespace kelmo
