#pragma once

namespace kelmo::comprovarIEversion {

// The XML viewer and the publication upload check that a suitable web viewer is installed
// before they use it. Kelmo's viewer is part of the program (an XSLT transformation shown in a
// text browser, uploads over Qt Network), so it is always there and always recent enough: the
// test answers the version of a working viewer.
long getIEVersion();
bool isIE5OrLater();

} // namespace kelmo::comprovarIEversion
