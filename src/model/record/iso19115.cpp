#include "iso19115.h"

#include "core/RootGlobals.h"

namespace kelmo {

iso19115::iso19115()
    : globals(std::make_shared<isoVariablesGlobals>())
    , microhelp(std::make_shared<isoMicroHelpCollection>())
{
}

void iso19115::Inicialitzar()
{
    globals->Inicialitzar(identificadorRegistre.toLongLong() * isoVariablesGlobals::RangeSize);
    microhelp->init(globals);
}

qint64 iso19115::getPrevisioFID(qint64 fileIdent_ANTERIOR)
{
    if (fileIdent_ANTERIOR == 0)
        return globals->SelectMax(QStringLiteral("fileidentifier"), QStringLiteral("MD_METADATA"), true);
    return fileIdent_ANTERIOR;
}

iso19115 &objecteArrel()
{
    static iso19115 root;
    static const bool registered = (setObjecteArrelGlobals(root.globals), true);
    Q_UNUSED(registered);
    return root;
}

} // namespace kelmo
