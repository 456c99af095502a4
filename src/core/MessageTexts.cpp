/*
 * Words the program's refusals and notices in Catalan, Spanish and English from a table compiled
 * into the program, so they can be shown even when no language has been loaded. messageText()
 * picks the language, and the functions after it turn file refusals, locks and database errors
 * into one sentence for the user. The state kept for the whole run is the list of startup notices,
 * the startup flag and one record of whether the main database can be written. setNomesLectura()
 * must fill that record before motiuNomesLectura() or refuseOnReadOnlyDatabase() can give a
 * reason.
 */
#include "MessageTexts.h"

#include "LanguageTexts.h"
#include "RvLog.h"
#include "platform/DatabaseFile.h"
#include "platform/Dialogs.h"
#include "platform/FoundFile.h"
#include "platform/HeldFiles.h"
#include "platform/RuntimeError.h"
#include "platform/SourceReader.h"
#include "platform/SqliteFoundFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <iterator>

namespace kelmo {

namespace {

// One message with its wording in three languages. The rows are filled by position, so the order
// of these fields is the order of the strings in kMessageRows: two languages swapped in a row
// would still compile and would be shown to the wrong readers. The pointers lead to string
// literals, which last for the whole run, so nothing here is owned or freed.
struct MessageRow {
    // Compared character by character, case included, unlike the keys of LanguageTexts:
    // "bdd.Ocupada" would not find "bdd.ocupada". The key must be unique in the table, because the
    // search stops at the first row that matches.
    const char *key;
    // Also the wording for a language code that messageText() does not know and for the time
    // before a language is loaded, so it must not be left empty.
    const char *catalan;
    // Shown for the code "IT" as well as for "ES", so a text that names the language of the
    // interface would be wrong for one of the two.
    const char *spanish;
    // The three wordings of a row must use the same markers with the same meaning, because a
    // caller fills %1, %2 and so on without knowing which language it was given. Their order in
    // the sentence may differ, and a marker may be repeated: QString::arg replaces each place
    // where it stands, as in "bdd.noActualitzadaCopia", which names %1 twice.
    const char *english;
};

// UTF-8 texts.
const MessageRow kMessageRows[] = {
    {"bdd.ocupadaDesant",
        "Un altre ordinador està fent servir la base de dades i la metadada no s'ha pogut desar. Continua oberta, "
        "sense desar: torneu a desar-la d'aquí a una estona.",
        "Otro ordenador está usando la base de datos y el metadato no se ha podido guardar. Sigue abierto, sin "
        "guardar: vuelva a guardarlo dentro de un rato.",
        "Another computer is using the database, so the metaset could not be saved. It stays open and unsaved: try "
        "saving it again in a moment."},
    {"bdd.llegidaDesant",
        "Un altre programa està llegint la base de dades (per exemple, n'està fent una còpia) i no ha acabat en %1 "
        "segons, de manera que la metadada no s'ha pogut desar. Continua oberta, sense desar: torneu a desar-la quan "
        "la lectura hagi acabat.",
        "Otro programa está leyendo la base de datos (por ejemplo, está haciendo una copia de ella) y no ha terminado "
        "en %1 segundos, de modo que el metadato no se ha podido guardar. Sigue abierto, sin guardar: vuelva a "
        "guardarlo cuando la lectura haya terminado.",
        "Another program is reading the database (making a copy of it, for instance) and did not end within %1 "
        "seconds, so the metaset could not be saved. It stays open and unsaved: save it again once the reading has "
        "ended."},
    {"bdd.llegida",
        "Un altre programa està llegint la base de dades (per exemple, n'està fent una còpia) i no ha acabat en %1 "
        "segons, de manera que l'operació no s'ha pogut fer. No s'ha canviat res: torneu-ho a provar quan la lectura "
        "hagi acabat.",
        "Otro programa está leyendo la base de datos (por ejemplo, está haciendo una copia de ella) y no ha terminado "
        "en %1 segundos, de modo que la operación no se ha podido hacer. No se ha cambiado nada: vuelva a intentarlo "
        "cuando la lectura haya terminado.",
        "Another program is reading the database (making a copy of it, for instance) and did not end within %1 "
        "seconds, so this could not be done. Nothing was changed: try again once the reading has ended."},
    {"bdd.ocupada",
        "Un altre ordinador està fent servir la base de dades i l'operació no s'ha pogut fer. No s'ha canviat res: "
        "torneu-ho a provar d'aquí a una estona.",
        "Otro ordenador está usando la base de datos y la operación no se ha podido hacer. No se ha cambiado nada: "
        "vuelva a intentarlo dentro de un rato.",
        "Another computer is using the database, so this could not be done. Nothing was changed: try again in a "
        "moment."},
    {"bdd.programaLocal",
        "Un altre programa d'aquest ordinador està fent servir la base de dades i l'operació no s'ha pogut fer. No "
        "s'ha canviat res: torneu-ho a provar quan l'altre programa hagi acabat.",
        "Otro programa de este ordenador está usando la base de datos y la operación no se ha podido hacer. No se ha "
        "cambiado nada: vuelva a intentarlo cuando el otro programa haya terminado.",
        "Another program on this computer is using the database, so this could not be done. Nothing was changed: try "
        "again once the other program has finished."},
    {"bdd.programaLocalDesant",
        "Un altre programa d'aquest ordinador està fent servir la base de dades i la metadada no s'ha pogut desar. "
        "Continua oberta, sense desar: torneu a desar-la quan l'altre programa hagi acabat.",
        "Otro programa de este ordenador está usando la base de datos y el metadato no se ha podido guardar. Sigue "
        "abierto, sin guardar: vuelva a guardarlo cuando el otro programa haya terminado.",
        "Another program on this computer is using the database, so the metaset could not be saved. It stays open "
        "and unsaved: save it again once the other program has finished."},
    {"bdd.nomesLectura",
        "La base de dades %1 només es pot llegir, perquè %2 Podeu consultar-la, però no s'hi pot desar cap canvi.",
        "La base de datos %1 solo se puede leer, porque %2 Puede consultarla, pero no se puede guardar en ella "
        "ningún cambio.",
        "The database %1 can only be read, because %2 You can consult it, but no change can be saved to it."},
    {"bdd.desarNomesLectura", "No s'ha desat res: la base de dades només es pot llegir, perquè %1",
        "No se ha guardado nada: la base de datos solo se puede leer, porque %1",
        "Nothing was saved: the database can only be read, because %1"},
    {"bdd.motiuAlRegistre", "El registre d'errors (events.log) en diu el motiu.",
        "El registro de errores (events.log) indica el motivo.", "The error log (events.log) says why."},
    {"bdd.arxiuNomesLectura", "l'arxiu és només de lectura.", "el archivo es de solo lectura.",
        "the file is read-only."},
    {"bdd.carpetaNomesLectura",
        "no es pot escriure a la seva carpeta %1, on el programa ha de crear els arxius de treball de la base de "
        "dades.",
        "no se puede escribir en su carpeta %1, donde el programa debe crear los archivos de trabajo de la base de "
        "datos.",
        "its folder %1 cannot be written, and the program must make the database's working files there."},
    {"bdd.senseLlocALaLlista",
        "Aquest ordinador no es pot inscriure a la llista d'usuaris de la base de dades: no es pot escriure l'arxiu "
        "%1. Els altres ordinadors no poden saber que la teniu oberta; podeu consultar-la, però no modificar-la.",
        "Este ordenador no puede inscribirse en la lista de usuarios de la base de datos: no se puede escribir el "
        "archivo %1. Los demás ordenadores no pueden saber que la tiene abierta; puede consultarla, pero no "
        "modificarla.",
        "This computer cannot enter itself in the list of users of the database: the file %1 cannot be written. "
        "Other computers cannot see that the database is open here, so you can consult it, but you cannot modify "
        "it."},
    {"bdd.llistaOcupada",
        "Un altre programa s'estava inscrivint a la llista d'usuaris de la base de dades %1 i n'ha mantingut "
        "bloquejat l'arxiu més enllà de l'espera, de manera que aquest programa no pot saber si un altre la té "
        "oberta: podeu consultar-la, però no modificar-la. Torneu a engegar el programa d'aquí a una estona.",
        "Otro programa se estaba inscribiendo en la lista de usuarios de la base de datos %1 y ha mantenido "
        "bloqueado el archivo más allá de la espera, de modo que este programa no puede saber si otro la tiene "
        "abierta: puede consultarla, pero no modificarla. Vuelva a iniciar el programa dentro de un rato.",
        "Another program was entering itself in the list of users of the database %1 and kept that file locked "
        "past the wait, so this program cannot tell whether another one has the database open: you can consult "
        "it, but you cannot modify it. Start the program again in a moment."},
    {"bdd.modeWal",
        "La base de dades %1 és en mode WAL, que un altre programa que la té oberta hi manté i que no funciona en "
        "una carpeta compartida: podeu consultar-la, però no modificar-la. Tanqueu l'altre programa i torneu a "
        "engegar aquest, que la tornarà al seu mode habitual.",
        "La base de datos %1 está en modo WAL, que otro programa que la tiene abierta mantiene y que no funciona en "
        "una carpeta compartida: puede consultarla, pero no modificarla. Cierre el otro programa y vuelva a iniciar "
        "este, que la devolverá a su modo habitual.",
        "The database %1 is in WAL mode, which another program that has it open keeps, and which does not work in a "
        "shared folder: you can consult it, but you cannot modify it. Close the other program and start this one "
        "again: it puts the file back in its usual mode."},
    {"bdd.modeWalSenseBloqueigs",
        "La base de dades %1 és en mode WAL, en què l'ha deixada una altra eina, i el sistema d'arxius de la seva "
        "carpeta no admet els bloquejos d'arxius, de manera que aquest programa no la pot tornar al seu mode "
        "habitual: podeu consultar-la, però no modificar-la, i tornar a engegar el programa no ho canviarà. Poseu-la "
        "en una carpeta que admeti bloquejos d'arxius (un disc local, o una carpeta compartida muntada amb "
        "bloquejos) i engegueu-hi el programa, que la tornarà al seu mode habitual.",
        "La base de datos %1 está en modo WAL, en el que la ha dejado otra herramienta, y el sistema de archivos de "
        "su carpeta no admite los bloqueos de archivos, de modo que este programa no puede devolverla a su modo "
        "habitual: puede consultarla, pero no modificarla, y volver a iniciar el programa no lo cambiará. Póngala en "
        "una carpeta que admita bloqueos de archivos (un disco local, o una carpeta compartida montada con "
        "bloqueos) e inicie allí el programa, que la devolverá a su modo habitual.",
        "The database %1 is in WAL mode, in which another tool left it, and the file system of its folder refuses "
        "file locks, so this program cannot put it back in its usual mode: you can consult it, but you cannot "
        "modify it, and starting the program again will not change that. Move it to a folder whose file system "
        "allows file locks (a local disk, or a shared folder mounted with locking) and start the program on it "
        "there: it puts the file back in its usual mode."},
    {"bdd.modeWalNomesLectura",
        "la base de dades és en mode WAL, en què l'ha deixada una altra eina, i per llegir-la en aquest mode cal "
        "crear arxius a la seva carpeta, on no podeu escriure. Demaneu a algú que pugui escriure-hi que l'obri un "
        "cop amb aquest programa, que la tornarà al seu mode habitual, o bé que us deixi escriure a la carpeta.",
        "la base de datos está en modo WAL, en el que la ha dejado otra herramienta, y para leerla en este modo hay "
        "que crear archivos en su carpeta, donde usted no puede escribir. Pida a alguien que pueda escribir en ella "
        "que la abra una vez con este programa, que la devolverá a su modo habitual, o que le deje escribir en la "
        "carpeta.",
        "the database is in WAL mode, in which another tool left it, and reading it in that mode needs files made "
        "in its folder, where you may not write. Ask someone who may write there to open it once with this "
        "program, which puts it back in its usual mode, or to let you write in the folder."},
    {"bdd.esperantUnAltrePrograma",
        "Un altre programa està actualitzant o fent servir la base de dades: s'espera que acabi...",
        "Otro programa está actualizando o usando la base de datos: se espera a que termine...",
        "Another program is upgrading or using the database: waiting until it is done..."},
    {"bdd.llistaPlena",
        "La llista d'usuaris de la base de dades, %1, no té cap lloc lliure: tots els seus %2 llocs són de "
        "programes que tenen la base de dades oberta, de manera que aquest programa no s'hi pot inscriure i els "
        "altres no poden saber que la teniu oberta: podeu consultar-la, però no modificar-la. Torneu a engegar el "
        "programa quan un altre l'hagi tancada.",
        "La lista de usuarios de la base de datos, %1, no tiene ningún lugar libre: sus %2 lugares son de "
        "programas que tienen la base de datos abierta, de modo que este programa no puede inscribirse en ella y "
        "los demás no pueden saber que la tiene abierta: puede consultarla, pero no modificarla. Vuelva a iniciar "
        "el programa cuando otro la haya cerrado.",
        "The list of users of the database, %1, has no free place: all its %2 places are held by programs that "
        "have the database open, so this program cannot enter itself in it and other programs cannot see that the "
        "database is open here: you can consult it, but you cannot modify it. Start the program again once another "
        "one has closed the database."},
    {"bdd.noEsPotObrirPerEscriure",
        "El sistema no ha deixat obrir la base de dades %1 per escriure-hi (%2), de manera que aquest programa no "
        "es pot inscriure a la seva llista d'usuaris i els altres no poden saber que la teniu oberta: podeu "
        "consultar-la, però no modificar-la.",
        "El sistema no ha dejado abrir la base de datos %1 para escribir en ella (%2), de modo que este programa no "
        "puede inscribirse en su lista de usuarios y los demás no pueden saber que la tiene abierta: puede "
        "consultarla, pero no modificarla.",
        "The system refused to open the database %1 for writing (%2), so this program cannot enter itself in its "
        "list of users and other programs cannot see that the database is open here: you can consult it, but you "
        "cannot modify it."},
    {"bdd.jaNoEsArxiu", "el seu nom ja no porta a un arxiu normal", "su nombre ya no lleva a un archivo normal",
        "its name no longer leads to a plain file"},
    {"bdd.llistaSenseBloqueigs",
        "El sistema d'arxius de la carpeta de la base de dades no admet els bloquejos que necessita la llista "
        "d'usuaris (%1), de manera que aquest programa no pot saber si un altre té la base de dades oberta: podeu "
        "consultar-la, però no modificar-la. Per modificar-la, poseu-la en una carpeta que admeti bloquejos "
        "d'arxius (un disc local, o una carpeta compartida muntada amb bloquejos).",
        "El sistema de archivos de la carpeta de la base de datos no admite los bloqueos que necesita la lista de "
        "usuarios (%1), de modo que este programa no puede saber si otro tiene la base de datos abierta: puede "
        "consultarla, pero no modificarla. Para modificarla, póngala en una carpeta que admita bloqueos de "
        "archivos (un disco local, o una carpeta compartida montada con bloqueos).",
        "The file system of the database's folder refuses the locks that its list of users (%1) needs, so this "
        "program cannot tell whether another one has the database open: you can consult it, but you cannot modify "
        "it. To modify it, keep it in a folder whose file system allows file locks (a local disk, or a shared "
        "folder mounted with locking)."},
    {"bdd.llistaDunAltre",
        "La llista d'usuaris de la base de dades, %1, és de l'usuari %2 i aquest usuari no hi pot escriure, de "
        "manera que els altres programes no poden saber que la teniu oberta: podeu consultar-la, però no "
        "modificar-la. L'arxiu ha de tenir el grup i els permisos d'escriptura de la base de dades; mentre cap "
        "programa no tingui la base de dades oberta, també es pot esborrar.",
        "La lista de usuarios de la base de datos, %1, es del usuario %2 y este usuario no puede escribir en ella, "
        "de modo que los demás programas no pueden saber que la tiene abierta: puede consultarla, pero no "
        "modificarla. El archivo debe tener el grupo y los permisos de escritura de la base de datos; mientras "
        "ningún programa tenga la base de datos abierta, también se puede borrar.",
        "The list of users of the database, %1, belongs to the user %2 and this user cannot write it, so other "
        "programs cannot see that the database is open here: you can consult it, but you cannot modify it. The file "
        "needs the database's group and write permissions; while no program has the database open, it may also be "
        "removed."},
    {"bdd.llistaNoArxiu",
        "On hi hauria d'haver la llista d'usuaris de la base de dades, %1, hi ha %2, que aquest programa no fa "
        "servir com a llista; no s'hi ha tocat res. Aquest programa no pot saber si un altre té la base de dades "
        "oberta: podeu consultar-la, però no modificar-la. Traieu-ho d'allà mentre cap programa no tingui la base "
        "de dades oberta.",
        "Donde debería estar la lista de usuarios de la base de datos, %1, hay %2, que este programa no usa como "
        "lista; no se ha tocado nada. Este programa no puede saber si otro tiene la base de datos abierta: puede "
        "consultarla, pero no modificarla. Quítelo de allí mientras ningún programa tenga la base de datos abierta.",
        "Where the list of users of the database should be, %1, there is %2, which this program does not use as its "
        "list; it was left untouched. This program cannot tell whether another one has the database open: you can "
        "consult it, but you cannot modify it. Remove it from there while no program has the database open."},
    {"bdd.esEnllac", "un enllaç simbòlic", "un enlace simbólico", "a symbolic link"},
    {"bdd.esFifo", "una canonada amb nom (FIFO)", "una tubería con nombre (FIFO)", "a named pipe (FIFO)"},
    {"bdd.esCarpeta", "una carpeta", "una carpeta", "a folder"},
    {"bdd.teAltresNoms", "un arxiu que també té altres noms (un enllaç dur)",
        "un archivo que también tiene otros nombres (un enlace duro)", "a file that has other names too (a hard link)"},
    {"bdd.esEspecial", "un arxiu especial (un dispositiu o un sòcol)",
        "un archivo especial (un dispositivo o un socket)", "a special file (a device or a socket)"},
    {"bdd.motiuOcupada", "un altre programa la té bloquejada i no l'ha alliberada a temps.",
        "otro programa la tiene bloqueada y no la ha liberado a tiempo.",
        "another program keeps it locked and did not release it in time."},
    {"bdd.noActualitzadaIgual",
        "la base de dades %1 no s'ha pogut actualitzar per a aquesta versió del programa i ha quedat tal com era. "
        "El registre d'errors (events.log) en diu el motiu.",
        "la base de datos %1 no se ha podido actualizar para esta versión del programa y ha quedado tal como era. "
        "El registro de errores (events.log) indica el motivo.",
        "the database %1 could not be upgraded for this version of the program and is as it was. The error log "
        "(events.log) says why."},
    {"bdd.noActualitzadaCopia",
        "la base de dades %1 no s'ha pogut actualitzar per a aquesta versió del programa i no es pot assegurar que "
        "hagi quedat tal com era. Abans d'actualitzar-la se n'ha desat una còpia a %2. Per recuperar-la, tanqueu "
        "tots els programes que tinguin la base de dades oberta i poseu la còpia al lloc de %1, amb el mateix nom "
        "(guardeu l'arxiu actual amb un altre nom fins que sapigueu que ja no us cal). El registre d'errors "
        "(events.log) en diu el motiu.",
        "la base de datos %1 no se ha podido actualizar para esta versión del programa y no se puede asegurar que "
        "haya quedado tal como era. Antes de actualizarla se ha guardado una copia en %2. Para recuperarla, cierre "
        "todos los programas que tengan la base de datos abierta y ponga la copia en el lugar de %1, con el mismo "
        "nombre (guarde el archivo actual con otro nombre hasta que sepa que ya no lo necesita). El registro de "
        "errores (events.log) indica el motivo.",
        "the database %1 could not be upgraded for this version of the program, and it cannot be confirmed that it "
        "is as it was. A copy of it was kept in %2 before the upgrade. To put it back, close every program that has "
        "the database open and put the copy in the place of %1, under the same name (keep the current file under "
        "another name until you know you no longer need it). The error log (events.log) says why."},
    {"bdd.noActualitzadaSenseCopia",
        "la base de dades %1 no s'ha pogut actualitzar per a aquesta versió del programa, no es pot assegurar que "
        "hagi quedat tal com era i no se n'ha pogut fer cap còpia abans. Comproveu-ne la integritat amb una eina "
        "de SQLite abans de tornar-la a fer servir. El registre d'errors (events.log) en diu el motiu.",
        "la base de datos %1 no se ha podido actualizar para esta versión del programa, no se puede asegurar que "
        "haya quedado tal como era y no se ha podido hacer ninguna copia antes. Compruebe su integridad con una "
        "herramienta de SQLite antes de volver a usarla. El registro de errores (events.log) indica el motivo.",
        "the database %1 could not be upgraded for this version of the program, it cannot be confirmed that it is "
        "as it was, and no copy of it could be made before. Check its integrity with a SQLite tool before you use "
        "it again. The error log (events.log) says why."},
    {"bdd.esLaBaseOberta",
        "%1 és la base de dades que aquest programa té oberta: no es llegeix ni s'escriu com un altre tipus "
        "d'arxiu. Trieu-ne un altre.",
        "%1 es la base de datos que este programa tiene abierta: no se lee ni se escribe como otro tipo de "
        "archivo. Elija otro.",
        "%1 is the database this program has open: it is not read or written as another kind of file. Choose "
        "another one."},
    {"bdd.esArxiuDeLaBaseOberta",
        "%1 és un arxiu de treball de la base de dades que aquest programa té oberta: no es llegeix ni s'escriu "
        "com un altre tipus d'arxiu. Trieu-ne un altre.",
        "%1 es un archivo de trabajo de la base de datos que este programa tiene abierta: no se lee ni se escribe "
        "como otro tipo de archivo. Elija otro.",
        "%1 is a working file of the database this program has open: it is not read or written as another kind of "
        "file. Choose another one."},
    {"fitxer.nomAmbNul",
        "El nom d'arxiu %1 conté un caràcter nul, que cap nom d'arxiu no pot contenir: no s'obre. Trieu-ne un altre.",
        "El nombre de archivo %1 contiene un carácter nulo, que ningún nombre de archivo puede contener: no se "
        "abre. Elija otro.",
        "The file name %1 holds a NUL character, which no file name can hold: it is not opened. Choose another "
        "one."},
    {"fitxer.massaEnllacos",
        "No es pot arribar a %1: el camí passa per massa enllaços simbòlics, o per enllaços que tornen on eren. "
        "Trieu-ne un altre.",
        "No se puede llegar a %1: la ruta pasa por demasiados enlaces simbólicos, o por enlaces que vuelven a donde "
        "estaban. Elija otro.",
        "%1 cannot be reached: its path goes through too many symbolic links, or through links that lead back "
        "where they were. Choose another one."},
    {"fitxer.noExisteix", "No hi ha cap arxiu a %1. Trieu-ne un altre.", "No hay ningún archivo en %1. Elija otro.",
        "There is no file at %1. Choose another one."},
    {"fitxer.nomMassaLlarg",
        "No es pot arribar a %1: el nom, o una part seva, és més llarg del que el sistema admet. Trieu-ne un altre.",
        "No se puede llegar a %1: el nombre, o una parte suya, es más largo de lo que el sistema admite. Elija "
        "otro.",
        "%1 cannot be reached: its name, or a part of it, is longer than the system takes. Choose another one."},
    {"fitxer.esCarpeta", "%1 és una carpeta: no és un arxiu i no s'obre. Trieu-ne un altre.",
        "%1 es una carpeta: no es un archivo y no se abre. Elija otro.",
        "%1 is a folder: it is not a file and is not opened. Choose another one."},
    {"fitxer.noEsArxiuComu",
        "%1 no és un arxiu comú (és una canonada, un dispositiu o un sòcol): no s'obre. Trieu-ne un altre.",
        "%1 no es un archivo común (es una tubería, un dispositivo o un socket): no se abre. Elija otro.",
        "%1 is not a plain file (it is a pipe, a device or a socket): it is not opened. Choose another one."},
    {"fitxer.senseAcces", "No teniu permís per arribar a %1 o per llegir-lo. Trieu-ne un altre.",
        "No tiene permiso para llegar a %1 o para leerlo. Elija otro.",
        "You are not allowed to reach or read %1. Choose another one."},
    {"fitxer.massaGran", "%1 és massa gran: el programa no llegeix arxius d'aquesta mena tan grans. Trieu-ne un altre.",
        "%1 es demasiado grande: el programa no lee archivos de este tipo tan grandes. Elija otro.",
        "%1 is too large: the program does not read a file of this kind that large. Choose another one."},
    {"fitxer.senseMida",
        "%1 no diu la seva mida (el sistema la dona com a 0, però en llegir-lo en dona més): no es llegeix. Trieu-ne "
        "un altre.",
        "%1 no dice su tamaño (el sistema lo da como 0, pero al leerlo da más): no se lee. Elija otro.",
        "%1 does not tell its size (the system gives it as 0, yet it reads more): it is not read. Choose another "
        "one."},
    {"fitxer.camiNoCarpeta", "No es pot arribar a %1: una part del camí no és una carpeta. Trieu-ne un altre.",
        "No se puede llegar a %1: una parte de la ruta no es una carpeta. Elija otro.",
        "%1 cannot be reached: a part of its path is not a folder. Choose another one."},
    {"fitxer.noEsPotObrir", "L'arxiu %1 no s'ha pogut obrir; el registre d'errors en diu el motiu. Trieu-ne un altre.",
        "El archivo %1 no se ha podido abrir; el registro de errores indica el motivo. Elija otro.",
        "The file %1 could not be opened; the error log says why. Choose another one."},
    {"fitxer.noEsImatge", "%1 no és una imatge que es pugui mostrar.", "%1 no es una imagen que se pueda mostrar.",
        "%1 is not a picture that can be shown."},
    {"fitxer.buit", "L'arxiu %1 és buit.", "El archivo %1 está vacío.", "The file %1 is empty."},
    {"imp.registreMassaGran",
        "%1 passa de %2 MB, el més gran que s'importa com a registre: la importació en té tot el contingut en "
        "memòria, i més gran en podria esgotar la de l'ordinador. No s'importa.",
        "%1 pasa de %2 MB, lo más grande que se importa como registro: la importación tiene todo su contenido en "
        "memoria, y más grande podría agotar la del ordenador. No se importa.",
        "%1 is larger than %2 MB, the largest file imported as a record: the import holds all it contains in memory, "
        "and a larger one could exhaust the computer's. It is not imported."},
    {"grafic.massaGran",
        "%1 és massa gran per ser la vista gràfica de la metadada: una vista gràfica no passa de %2 MB. No es copia "
        "ni es mostra.",
        "%1 es demasiado grande para ser la vista gráfica del metadato: una vista gráfica no pasa de %2 MB. No se "
        "copia ni se muestra.",
        "%1 is too large to be the metaset's graphic overview: an overview holds no more than %2 MB. It is neither "
        "copied nor shown."},
    {"grafic.jaNoHiEs",
        "L'arxiu %1, triat com a vista gràfica, ja no hi és: la metadada s'ha desat amb la vista gràfica que tenia "
        "desada.",
        "El archivo %1, elegido como vista gráfica, ya no está: el metadato se ha guardado con la vista gráfica que "
        "tenía guardada.",
        "The file %1, chosen as the graphic overview, is no longer there: the metaset was saved with the graphic "
        "overview it had stored."},
    {"grafic.massaPixels",
        "%1 té massa píxels per ser la vista gràfica de la metadada: una vista gràfica no passa de %2 milions de "
        "píxels. No es copia ni es mostra.",
        "%1 tiene demasiados píxeles para ser la vista gráfica del metadato: una vista gráfica no pasa de %2 "
        "millones de píxeles. No se copia ni se muestra.",
        "%1 has too many pixels to be the metaset's graphic overview: an overview has no more than %2 million "
        "pixels. It is neither copied nor shown."},
    {"impressio.capFull", "La pàgina no fa cap full per imprimir: no s'ha imprès res.",
        "La página no da ninguna hoja que imprimir: no se ha impreso nada.",
        "The page makes no sheet to print: nothing was printed."},
    {"impressio.resolucioImpossible",
        "Els fulls preparats per imprimir diuen tenir una resolució de %1 punts per polzada, que cap impressora no "
        "té (de %2 a %3): no s'ha imprès res.",
        "Las hojas preparadas para imprimir dicen tener una resolución de %1 puntos por pulgada, que ninguna "
        "impresora tiene (de %2 a %3): no se ha impreso nada.",
        "The sheets prepared for printing claim a resolution of %1 dots per inch, which no printer has (%2 to %3): "
        "nothing was printed."},
    {"impressio.midaImpossible",
        "Els fulls preparats per imprimir diuen fer %1 × %2 polzades, una mida que cap full no té (de %3 a %4 "
        "polzades de costat): no s'ha imprès res.",
        "Las hojas preparadas para imprimir dicen medir %1 × %2 pulgadas, un tamaño que ninguna hoja tiene (de %3 "
        "a %4 pulgadas de lado): no se ha impreso nada.",
        "The sheets prepared for printing claim to measure %1 × %2 inches, a size no sheet has (%3 to %4 inches a "
        "side): nothing was printed."},
    {"impressio.retallada",
        "La pàgina fa més de %1 fulls o de %2 MB per imprimir: només se n'imprimeixen els %3 primers fulls.",
        "La página da más de %1 hojas o de %2 MB que imprimir: solo se imprimen sus %3 primeras hojas.",
        "The page makes more than %1 sheets or %2 MB to print: only its first %3 sheets are printed."},
    {"impressio.terminiPassat",
        "La pàgina no s'ha pogut compondre per imprimir en %1 segons de processador i s'ha aturat: no s'ha imprès "
        "res.",
        "La página no se ha podido componer para imprimir en %1 segundos de procesador y se ha detenido: no se ha "
        "impreso nada.",
        "The page could not be laid out for printing within %1 seconds of processor time and was stopped: nothing "
        "was printed."},
    {"impressio.rellotgePassat",
        "La pàgina no s'ha compost per imprimir en %1 segons de rellotge i s'ha aturat: no s'ha imprès res.",
        "La página no se ha compuesto para imprimir en %1 segundos de reloj y se ha detenido: no se ha impreso nada.",
        "The page was not laid out for printing within %1 seconds by the clock and was stopped: nothing was "
        "printed."},
    {"impressio.lliuramentPassat",
        "La pàgina s'ha compost per imprimir però no s'ha lliurat en %1 segons i s'ha aturat: no s'ha imprès res.",
        "La página se ha compuesto para imprimir pero no se ha entregado en %1 segundos y se ha detenido: no se ha "
        "impreso nada.",
        "The page was laid out for printing but not handed back within %1 seconds and was stopped: nothing was "
        "printed."},
    {"impressio.senseProgramaDePagines",
        "La pàgina no s'ha pogut compondre per imprimir: el programa que prepara les pàgines (kelmo-page) no és al "
        "costat del programa o no s'hi pot executar. No s'ha imprès res.",
        "La página no se ha podido componer para imprimir: el programa que prepara las páginas (kelmo-page) no está "
        "junto al programa o no se puede ejecutar. No se ha impreso nada.",
        "The page could not be laid out for printing: the program that prepares pages (kelmo-page) is not beside "
        "the program or cannot be run. Nothing was printed."},
    {"impressio.memoriaPassada",
        "La pàgina necessitava més de %1 MB de memòria per compondre-la per imprimir i s'ha aturat: no s'ha imprès "
        "res.",
        "La página necesitaba más de %1 MB de memoria para componerla para imprimir y se ha detenido: no se ha "
        "impreso nada.",
        "The page needed more than %1 MB of memory to be laid out for printing and was stopped: nothing was "
        "printed."},
    {"impressio.massaGran", "La pàgina composta per imprimir passa de %1 MB: no s'ha imprès res.",
        "La página compuesta para imprimir pasa de %1 MB: no se ha impreso nada.",
        "The page laid out for printing is larger than %1 MB: nothing was printed."},
    {"impressio.noPreparada",
        "La pàgina no s'ha pogut compondre per imprimir: el programa que prepara les pàgines (kelmo-page) ha acabat "
        "sense donar-la. No s'ha imprès res.",
        "La página no se ha podido componer para imprimir: el programa que prepara las páginas (kelmo-page) ha "
        "terminado sin darla. No se ha impreso nada.",
        "The page could not be laid out for printing: the program that prepares pages (kelmo-page) ended without "
        "it. Nothing was printed."},
    {"visor.transformacioAturada",
        "El full d'estil %1 s'ha aturat abans d'acabar la pàgina: el visor no li deixa passar de %2. Es mostra el "
        "document tal com és.",
        "La hoja de estilo %1 se ha detenido antes de acabar la página: el visor no le deja pasar de %2. Se muestra "
        "el documento tal como es.",
        "The style sheet %1 was stopped before it finished the page: the viewer lets it use no more than %2. The "
        "document is shown as it is."},
    {"visor.limitMemoria", "%1 MB de memòria", "%1 MB de memoria", "%1 MB of memory"},
    {"visor.limitTemps", "%1 segons de processador", "%1 segundos de procesador", "%1 seconds of processor time"},
    {"visor.limitPlantilles", "%1 nivells de plantilles", "%1 niveles de plantillas", "%1 levels of templates"},
    {"visor.limitInstruccions", "%1 milions d'instruccions", "%1 millones de instrucciones", "%1 million instructions"},
    {"visor.limitPassos", "%1 milions de passos d'expressions", "%1 millones de pasos de expresiones",
        "%1 million steps of expressions"},
    {"visor.limitPagina", "%1 MB de pàgina", "%1 MB de página", "%1 MB of page"},
    {"visor.recursDeixat", "No es mostra %1 que la pàgina anomena: el visor llegeix com a màxim %2 per pàgina.",
        "No se muestra %1 que la página nombra: el visor lee como máximo %2 por página.",
        "%1 the page names is not shown: the viewer reads at most %2 for one page."},
    {"visor.recursosDeixats", "No es mostren %1 que la pàgina anomena: el visor llegeix com a màxim %2 per pàgina.",
        "No se muestran %1 que la página nombra: el visor lee como máximo %2 por página.",
        "%1 the page names are not shown: the viewer reads at most %2 for one page."},
    {"visor.unaImatge", "1 imatge", "1 imagen", "1 picture"},
    {"visor.imatges", "%1 imatges", "%1 imágenes", "%1 pictures"},
    {"visor.unFull", "1 full d'estil", "1 hoja de estilo", "1 style sheet"},
    {"visor.fulls", "%1 fulls d'estil", "%1 hojas de estilo", "%1 style sheets"},
    {"visor.i", " i ", " y ", " and "},
    {"visor.o", " o ", " o ", " or "},
    {"visor.limitArxius", "%1 MB d'arxius", "%1 MB de archivos", "%1 MB of files"},
    {"visor.limitFulls", "%1 MB de fulls d'estil", "%1 MB de hojas de estilo", "%1 MB of style sheets"},
    {"visor.limitPixels", "%1 milions de píxels", "%1 millones de píxeles", "%1 million pixels"},
    {"pagina.terminiPassat",
        "La pàgina no s'ha pogut preparar en %1 segons de processador i s'ha aturat: se'n mostra el començament "
        "com a text.",
        "La página no se ha podido preparar en %1 segundos de procesador y se ha detenido: se muestra su comienzo "
        "como texto.",
        "The page could not be prepared within %1 seconds of processor time and was stopped: its beginning is shown "
        "as text."},
    {"pagina.rellotgePassat",
        "La pàgina no s'ha preparat en %1 segons de rellotge i s'ha aturat: se'n mostra el començament com a text.",
        "La página no se ha preparado en %1 segundos de reloj y se ha detenido: se muestra su comienzo como texto.",
        "The page was not prepared within %1 seconds by the clock and was stopped: its beginning is shown as text."},
    {"pagina.lliuramentPassat",
        "La pàgina s'ha preparat però no s'ha lliurat en %1 segons i s'ha aturat: se'n mostra el començament com a "
        "text.",
        "La página se ha preparado pero no se ha entregado en %1 segundos y se ha detenido: se muestra su comienzo "
        "como texto.",
        "The page was prepared but not handed back within %1 seconds and was stopped: its beginning is shown as "
        "text."},
    {"pagina.senseProgramaDePagines",
        "La pàgina no s'ha pogut preparar: el programa que prepara les pàgines (kelmo-page) no és al costat del "
        "programa o no s'hi pot executar. Se'n mostra el començament com a text.",
        "La página no se ha podido preparar: el programa que prepara las páginas (kelmo-page) no está junto al "
        "programa o no se puede ejecutar. Se muestra su comienzo como texto.",
        "The page could not be prepared: the program that prepares pages (kelmo-page) is not beside the program or "
        "cannot be run. Its beginning is shown as text."},
    {"pagina.memoriaPassada",
        "La pàgina necessitava més de %1 MB de memòria per preparar-se i s'ha aturat: se'n mostra el començament "
        "com a text.",
        "La página necesitaba más de %1 MB de memoria para prepararse y se ha detenido: se muestra su comienzo como "
        "texto.",
        "The page needed more than %1 MB of memory to be prepared and was stopped: its beginning is shown as text."},
    {"pagina.massaGran",
        "La pàgina passa de %1 MB i és massa gran per mostrar-la: se'n mostra el començament com a text.",
        "La página pasa de %1 MB y es demasiado grande para mostrarla: se muestra su comienzo como texto.",
        "The page is larger than %1 MB, too large to show: its beginning is shown as text."},
    {"pagina.massaCostosa",
        "La pàgina retindria la finestra més de %1 s de processador seguits per mostrar-la: se'n mostra el "
        "començament com a text.",
        "La página retendría la ventana más de %1 s de procesador seguidos para mostrarla: se muestra su comienzo "
        "como texto.",
        "The page would hold the window for more than %1 s of processor time at a time to show: its beginning is "
        "shown as text."},
    {"pagina.noPreparada",
        "La pàgina no s'ha pogut preparar: el programa que prepara les pàgines (kelmo-page) ha acabat sense donar-la. "
        "Se'n mostra el començament com a text.",
        "La página no se ha podido preparar: el programa que prepara las páginas (kelmo-page) ha terminado sin "
        "darla. Se muestra su comienzo como texto.",
        "The page could not be prepared: the program that prepares pages (kelmo-page) ended without it. Its "
        "beginning is shown as text."},
    {"pagina.capMassaLlarg",
        "La capçalera de la resposta del servidor (les línies d'estat i de capçalera de totes les respostes, les "
        "provisionals i les redireccions incloses) passa de %1 KB.",
        "La cabecera de la respuesta del servidor (las líneas de estado y de cabecera de todas las respuestas, las "
        "provisionales y las redirecciones incluidas) pasa de %1 KB.",
        "The head of the server's answer (the status and header lines of every answer, interim answers and "
        "redirects included) is larger than %1 KB."},
    {"pagina.massaCamps", "La resposta del servidor té més de %1 camps de capçalera.",
        "La respuesta del servidor tiene más de %1 campos de cabecera.",
        "The server's answer has more than %1 header fields."},
    {"pagina.liniaMassaLlarga", "Una línia de la resposta del servidor passa de %1 KB.",
        "Una línea de la respuesta del servidor pasa de %1 KB.", "A line of the server's answer is longer than %1 KB."},
    {"pagina.noHttp", "La resposta del servidor no segueix el protocol HTTP.",
        "La respuesta del servidor no sigue el protocolo HTTP.",
        "The server's answer does not follow the HTTP protocol."},
    {"pagina.tallada", "El servidor ha tancat la connexió abans del final de la pàgina.",
        "El servidor ha cerrado la conexión antes del final de la página.",
        "The server closed the connection before the end of the page."},
    {"pagina.senseResposta", "El servidor no ha enviat res en %1 segons.",
        "El servidor no ha enviado nada en %1 segundos.", "The server sent nothing for %1 seconds."},
    {"pagina.massaLenta", "La pàgina no ha acabat d'arribar en %1 segons.",
        "La página no ha terminado de llegar en %1 segundos.", "The page did not arrive whole within %1 seconds."},
    {"pagina.massaRedireccions", "El servidor ha redirigit la pàgina més de %1 vegades.",
        "El servidor ha redirigido la página más de %1 veces.", "The server redirected the page more than %1 times."},
    {"pagina.redireccioRefusada",
        "El servidor ha redirigit la pàgina a %1, que no se segueix: només se segueixen adreces http i https, i "
        "mai d'https a http.",
        "El servidor ha redirigido la página a %1, que no se sigue: solo se siguen direcciones http y https, y "
        "nunca de https a http.",
        "The server redirected the page to %1, which is not followed: only http and https addresses are, and "
        "never from https to http."},
    {"pagina.comencamentMostrat", "Se'n mostra el començament com a text.", "Se muestra su comienzo como texto.",
        "Its beginning is shown as text."},
    {"imp.noEsBaseDeDades",
        "%1 és una base de dades d'un altre programa: no hi ha cap de les taules d'aquest programa.",
        "%1 es una base de datos de otro programa: no tiene ninguna de las tablas de este programa.",
        "%1 is a database of another program: it holds none of this program's tables."},
    {"imp.noEsArxiuDeBaseDeDades", "%1 no és un arxiu de base de dades.", "%1 no es un archivo de base de datos.",
        "%1 is not a database file."},
    {"imp.diariPendent",
        "No es pot llegir %1: un programa que hi escrivia es va aturar a mig canvi i n'ha deixat el diari (%2) al "
        "costat. El canvi es desfà el primer cop que l'obre un programa que hi pot escriure; fins aleshores no se'n "
        "llegeix res.",
        "No se puede leer %1: un programa que escribía en ella se detuvo a medio cambio y ha dejado su diario (%2) al "
        "lado. El cambio se deshace la primera vez que la abre un programa que puede escribir en ella; hasta entonces "
        "no se lee nada de ella.",
        "%1 cannot be read: a program that was writing to it stopped in the middle of a change and left its journal "
        "(%2) beside it. The change is undone the first time a program that may write the file opens it; until then "
        "nothing is read from it."},
    {"imp.costatEnllac",
        "No es llegeix %1: a %2, el nom d'un arxiu de treball que la base de dades té al costat, hi ha un enllaç "
        "simbòlic, que no se segueix mai. No s'hi ha llegit ni escrit res.",
        "No se lee %1: en %2, el nombre de un archivo de trabajo que la base de datos tiene al lado, hay un enlace "
        "simbólico, que no se sigue nunca. No se ha leído ni escrito nada a través de él.",
        "%1 is not read: at %2, the name of a working file the database keeps beside it, stands a symbolic link, "
        "which is never followed. Nothing was read or written through it."},
    {"imp.costatNoComu",
        "No es llegeix %1: a %2, el nom d'un arxiu de treball que la base de dades té al costat, hi ha una canonada, "
        "un dispositiu o un sòcol, que no s'obre.",
        "No se lee %1: en %2, el nombre de un archivo de trabajo que la base de datos tiene al lado, hay una "
        "tubería, un dispositivo o un socket, que no se abre.",
        "%1 is not read: at %2, the name of a working file the database keeps beside it, stands a pipe, a device "
        "or a socket, which is not opened."},
    {"imp.costatCarpeta",
        "No es llegeix %1: a %2, el nom d'un arxiu de treball que la base de dades té al costat, hi ha una carpeta.",
        "No se lee %1: en %2, el nombre de un archivo de trabajo que la base de datos tiene al lado, hay una "
        "carpeta.",
        "%1 is not read: at %2, the name of a working file the database keeps beside it, stands a folder."},
    {"imp.costatRetingut",
        "No es llegeix %1: a %2, el nom d'un arxiu de treball que la base de dades té al costat, hi ha la mateixa "
        "base de dades o un arxiu d'una base de dades que aquest programa té oberta, que no s'obre.",
        "No se lee %1: en %2, el nombre de un archivo de trabajo que la base de datos tiene al lado, está la misma "
        "base de datos o un archivo de una base de datos que este programa tiene abierta, que no se abre.",
        "%1 is not read: at %2, the name of a working file the database keeps beside it, stands the database "
        "itself or a file of a database this program has open, which is not opened."},
    {"imp.costatDiversosNoms",
        "No es llegeix %1: a %2, el nom d'un arxiu de treball que la base de dades té al costat, hi ha un arxiu que "
        "té més d'un nom (un enllaç dur), potser un arxiu d'algú altre, que no s'obre. No s'hi ha llegit ni escrit "
        "res.",
        "No se lee %1: en %2, el nombre de un archivo de trabajo que la base de datos tiene al lado, hay un archivo "
        "que tiene más de un nombre (un enlace duro), quizá un archivo de otra persona, que no se abre. No se ha "
        "leído ni escrito nada en él.",
        "%1 is not read: at %2, the name of a working file the database keeps beside it, stands a file that has "
        "more than one name (a hard link), perhaps someone else's file, which is not opened. Nothing was read from "
        "it or written to it."},
    {"bdd.indexosSenseEspai",
        "No s'han pogut afegir a %1 els índexs que fan ràpida la cerca d'identificadors perquè no hi ha prou espai "
        "al disc: calen uns %2 MB lliures al costat de l'arxiu (per a una còpia i els índexs) i n'hi ha %3 MB. La "
        "base de dades és com era i el programa hi treballa igualment, més lent amb moltes metadades. No es tornarà "
        "a provar fins que hi hagi prou espai o l'arxiu canviï.",
        "No se han podido añadir a %1 los índices que hacen rápida la búsqueda de identificadores porque no hay "
        "espacio suficiente en el disco: hacen falta unos %2 MB libres junto al archivo (para una copia y los "
        "índices) y hay %3 MB. La base de datos está como estaba y el programa trabaja igualmente con ella, más lento "
        "con muchos metadatos. No se volverá a intentar hasta que haya espacio suficiente o el archivo cambie.",
        "The indexes that make the search for identifiers fast could not be added to %1 for want of room on the "
        "disk: about %2 MB must be free beside the file (for a copy and the indexes) and %3 MB are. The database "
        "is as it was and the program works with it all the same, slower with many metasets. It is not tried again "
        "until there is room enough or the file changes."},
    {"imp.arxiuBuit", "%1 és buit: no conté cap base de dades, i no se'n llegeix res.",
        "%1 está vacío: no contiene ninguna base de datos, y no se lee nada de él.",
        "%1 is empty: it holds no database, and nothing is read from it."},
    {"imp.registreAlie",
        "No es pot llegir %1: al costat hi ha un registre (%2) que no és de la base de dades, que no en fa servir "
        "cap. No se n'ha llegit res; el seu propietari pot esborrar el registre.",
        "No se puede leer %1: a su lado hay un registro (%2) que no es de la base de datos, que no usa ninguno. No "
        "se ha leído nada de ella; su propietario puede borrar el registro.",
        "%1 cannot be read: beside it stands a log (%2) that is not the database's, which uses none. Nothing was "
        "read from it; its owner may remove the log."},
    {"imp.costatNoEsPotFer",
        "No es pot llegir %1: necessita al costat %2, que no hi és i no s'hi pot fer (no podeu escriure a la "
        "carpeta). No se n'ha llegit res.",
        "No se puede leer %1: necesita a su lado %2, que no existe y no se puede crear allí (no puede escribir en la "
        "carpeta). No se ha leído nada de ella.",
        "%1 cannot be read: it needs %2 beside it, which does not stand and cannot be made there (you may not write "
        "in that folder). Nothing was read from it."},
    {"imp.memoriaCompartidaMalmesa",
        "Ara no es pot llegir %1: la memòria compartida que té al costat (%2) ha estat escurçada o malmesa mentre "
        "un altre programa la té oberta, i només un programa que hi pot escriure la refà. No se n'ha llegit res: "
        "torneu-ho a provar més tard.",
        "Ahora no se puede leer %1: la memoria compartida que tiene al lado (%2) ha sido acortada o dañada mientras "
        "otro programa la tiene abierta, y solo un programa que puede escribir en ella la rehace. No se ha leído nada "
        "de ella: vuelva a intentarlo más tarde.",
        "%1 cannot be read now: the shared memory beside it (%2) was cut short or damaged while another program has "
        "it open, and only a program that may write it makes it whole again. Nothing was read from it: try again "
        "later."},
    {"imp.lectorAturat",
        "La lectura de %1 no ha avançat en %2 segons i s'ha aturat: l'arxiu, o un dels que té al costat, no es pot "
        "llegir ara. No se n'ha llegit res i no s'hi ha deixat res.",
        "La lectura de %1 no ha avanzado en %2 segundos y se ha detenido: el archivo, o uno de los que tiene al lado, "
        "no se puede leer ahora. No se ha leído nada de él y no se ha dejado nada a su lado.",
        "The reading of %1 made no progress for %2 seconds and was stopped: the file, or one beside it, cannot be read "
        "now. Nothing was read from it and nothing was left beside it."},
    {"imp.lectorSenseMemoria", "La lectura de %1 ha passat de %2 MB de memòria i s'ha aturat. No se n'ha llegit res.",
        "La lectura de %1 ha pasado de %2 MB de memoria y se ha detenido. No se ha leído nada de él.",
        "The reading of %1 went past %2 MB of memory and was stopped. Nothing was read from it."},
    {"imp.lectorAcabat",
        "La lectura de %1 ha acabat sense poder-lo llegir sencer: l'arxiu, o un dels que té al costat, ha estat "
        "escurçat o canviat mentre es llegia. No se n'ha llegit res: torneu-ho a provar.",
        "La lectura de %1 ha terminado sin poder leerlo entero: el archivo, o uno de los que tiene al lado, ha sido "
        "acortado o cambiado mientras se leía. No se ha leído nada de él: vuelva a intentarlo.",
        "The reading of %1 ended before it was read whole: the file, or one beside it, was cut short or changed while "
        "it was read. Nothing was read from it: try again."},
    {"imp.lectorTempsEsgotat",
        "La lectura de %1 ha gastat els %2 segons de processador que té i s'ha aturat. No se n'ha llegit res.",
        "La lectura de %1 ha gastado los %2 segundos de procesador que tiene y se ha detenido. No se ha leído nada de "
        "él.",
        "The reading of %1 spent its %2 seconds of processor time and was stopped. Nothing was read from it."},
    {"imp.lectorRespostes",
        "La lectura de %1 ha respost més del que pot respondre (%2 kB) i s'ha aturat. No se n'ha llegit res.",
        "La lectura de %1 ha respondido más de lo que puede responder (%2 kB) y se ha detenido. No se ha leído nada "
        "de él.",
        "The reading of %1 answered more than it may (%2 kB) and was stopped. Nothing was read from it."},
    {"imp.lectorCancellat", "La lectura de %1 s'ha cancel·lat. No se n'ha llegit res.",
        "La lectura de %1 se ha cancelado. No se ha leído nada de él.",
        "The reading of %1 was cancelled. Nothing was read from it."},
    {"imp.copiaSenseLloc",
        "No es pot llegir %1: la seva còpia necessita %2 MB a la carpeta temporal (%3), que només en té %4 de "
        "lliures. No se n'ha llegit res.",
        "No se puede leer %1: su copia necesita %2 MB en la carpeta temporal (%3), que solo tiene %4 libres. No se "
        "ha leído nada de él.",
        "%1 cannot be read: its copy needs %2 MB in the temporary folder (%3), which has only %4 MB free. Nothing "
        "was read from it."},
    {"imp.copiaPlena",
        "No es pot llegir %1: la carpeta temporal (%2) s'ha omplert mentre se'n feia la còpia. No se n'ha llegit res "
        "i la còpia s'ha esborrat.",
        "No se puede leer %1: la carpeta temporal (%2) se ha llenado mientras se hacía su copia. No se ha leído nada "
        "de él y la copia se ha borrado.",
        "%1 cannot be read: the temporary folder (%2) filled while it was copied. Nothing was read from it and the "
        "copy was removed."},
    {"imp.lectorOcupat", "Ara es llegeix una altra base de dades: %1 es podrà llegir quan acabi.",
        "Ahora se lee otra base de datos: %1 se podrá leer cuando termine.",
        "Another database is being read now: %1 can be read once that is done."},
    {"imp.lectorNoEngega",
        "No s'ha pogut llegir %1: el programa que llegeix les bases de dades (%2) no s'ha pogut engegar.",
        "No se ha podido leer %1: el programa que lee las bases de datos (%2) no se ha podido iniciar.",
        "%1 could not be read: the program that reads databases (%2) could not start."},
    {"imp.bloquejada",
        "Un altre programa té bloquejada %1 i no l'ha alliberada en %2 segons. No se n'ha llegit res: torneu-ho a "
        "provar quan hagi acabat.",
        "Otro programa tiene bloqueada %1 y no la ha liberado en %2 segundos. No se ha leído nada de ella: vuelva a "
        "intentarlo cuando haya terminado.",
        "Another program holds %1 locked and did not release it within %2 seconds. Nothing was read from it: try "
        "again once it is done."},
    {"imp.faltenTaules", "%1 no és una base de dades de metadades d'aquest programa: hi falten les taules %2.",
        "%1 no es una base de datos de metadatos de este programa: le faltan las tablas %2.",
        "%1 is not a database of this program's metasets: it lacks the tables %2."},
    {"fmt.versioDesconeguda", "Desconeguda", "Desconocida", "Unknown"},
    {"imp.faltenColumnes",
        "%1 no és una base de dades de metadades d'aquest programa: hi falten les columnes %2 (taula.columna). No "
        "s'hi ha llegit ni importat res.",
        "%1 no es una base de datos de metadatos de este programa: le faltan las columnas %2 (tabla.columna). No se "
        "ha leído ni importado nada.",
        "%1 is not a database of this program's metasets: it lacks the columns %2 (table.column). Nothing was read "
        "or imported from it."},
    {"imp.contacteSenseNom", "Falta el nom.", "Falta el nombre.", "Missing name."},
    {"imp.classificacioDesconeguda", "La classificació '%1' no és un valor conegut.",
        "La clasificación '%1' no es un valor conocido.", "Classification '%1' is not a known value."},
    {"imp.categoriaDesconeguda", "La categoria temàtica '%1' no és un valor conegut.",
        "La categoría temática '%1' no es un valor conocido.", "Topic category '%1' is not a known value."},
    {"imp.entitats",
        "El document declara entitats (<!ENTITY ...>), que no s'accepten: unes quantes poden fer que un arxiu "
        "petit valgui per gigabytes de text.",
        "El documento declara entidades (<!ENTITY ...>), que no se aceptan: unas pocas pueden hacer que un archivo "
        "pequeño valga por gigabytes de texto.",
        "The document declares entities (<!ENTITY ...>), which are refused: a few of them can make a small file "
        "stand for gigabytes of text."},
    {"imp.noEsFitxer", "%1 no és un arxiu.", "%1 no es un archivo.", "%1 is not a file."},
    {"imp.noMapejat", "El document no s'ha pogut llegir com a metadades FGDC:",
        "El documento no se ha podido leer como metadatos FGDC:", "The document could not be read as FGDC metadata:"},
    {"imp.errorInesperat",
        "L'arxiu no s'ha importat per un error inesperat; el registre d'errors en té el detall. No s'ha desat res "
        "d'aquest arxiu.",
        "El archivo no se ha importado por un error inesperado; el registro de errores tiene el detalle. No se ha "
        "guardado nada de este archivo.",
        "The file was not imported because of an unexpected error; the error log has the details. Nothing of this "
        "file was stored."},
    {"imp.errorInesperatMetadada",
        "no s'ha importat per un error inesperat; el registre d'errors en té el detall. No s'ha desat res d'aquesta "
        "metadada.",
        "no se ha importado por un error inesperado; el registro de errores tiene el detalle. No se ha guardado nada "
        "de este metadato.",
        "not imported because of an unexpected error; the error log has the details. Nothing of this metaset was "
        "stored."},
    {"imp.capOrigen", "No hi ha cap base de dades d'origen oberta.", "No hay ninguna base de datos de origen abierta.",
        "No source database is open."},
    {"imp.tesaurusNoCopiat", "Les paraules clau del tesaurus «%1» no s'han pogut copiar.",
        "Las palabras clave del tesauro «%1» no se han podido copiar.",
        "The keywords of the thesaurus \"%1\" could not be copied."},
    {"imp.identificador", "Identificador: %1", "Identificador: %1", "Identifier: %1"},
    {"imp.ocupada",
        "Un altre ordinador està fent servir la base de dades i la importació s'ha aturat. No s'ha desat res a "
        "mitges.",
        "Otro ordenador está usando la base de datos y la importación se ha detenido. No se ha guardado nada a "
        "medias.",
        "Another computer is using the database, so the import stopped. Nothing was stored half-way."},
    {"imp.llegida",
        "Un altre programa està llegint la base de dades (per exemple, n'està fent una còpia) i no ha acabat en %1 "
        "segons, de manera que la importació s'ha aturat. No s'ha desat res a mitges.",
        "Otro programa está leyendo la base de datos (por ejemplo, está haciendo una copia de ella) y no ha terminado "
        "en %1 segundos, de modo que la importación se ha detenido. No se ha guardado nada a medias.",
        "Another program is reading the database (making a copy of it, for instance) and did not end within %1 "
        "seconds, so the import stopped. Nothing was stored half-way."},
    {"imp.programaLocal",
        "Un altre programa d'aquest ordinador està fent servir la base de dades i la importació s'ha aturat. No "
        "s'ha desat res a mitges.",
        "Otro programa de este ordenador está usando la base de datos y la importación se ha detenido. No se ha "
        "guardado nada a medias.",
        "Another program on this computer is using the database, so the import stopped. Nothing was stored "
        "half-way."},
    {"imp.esperaCancellada", "S'ha cancel·lat l'espera i la importació s'ha aturat. No s'ha desat res a mitges.",
        "Se ha cancelado la espera y la importación se ha detenido. No se ha guardado nada a medias.",
        "The wait was cancelled, so the import stopped. Nothing was stored half-way."},
    {"imp.resum", "Importades (%1): %2\n\nNo importades (%3): %4", "Importados (%1): %2\n\nNo importados (%3): %4",
        "Imported (%1): %2\n\nNot imported (%3): %4"},
    {"imp.cap", "cap", "ninguno", "none"},
    {"imp.nomsNoSonText",
        "La carpeta %1 conté arxius XML o carpetes amb un nom que no és text vàlid (UTF-8), que no es poden mostrar "
        "ni importar. Canvieu-los el nom per poder-los importar:\n%2",
        "La carpeta %1 contiene archivos XML o carpetas con un nombre que no es texto válido (UTF-8), que no se "
        "pueden mostrar ni importar. Cámbieles el nombre para poder importarlos:\n%2",
        "The folder %1 holds XML files or folders whose names are not valid text (UTF-8); they cannot be shown or "
        "imported. Rename them to import them:\n%2"},
    {"val.contacteMetadades", "Contacte de les metadades", "Contacto de los metadatos", "Metadata contact"},
    {"val.puntContacte", "Punt de contacte %1", "Punto de contacto %1", "Point of contact %1"},
    {"val.fontLlinatge", "Font del llinatge", "Fuente del linaje", "Lineage source"},
    {"val.citacio", "citació", "cita", "citation"},
    {"val.pasProces", "Pas del procés %1", "Paso del proceso %1", "Process step %1"},
    {"val.processador", "processador", "procesador", "processor"},
    {"val.distribuidor", "Distribuïdor %1", "Distribuidor %1", "Distributor %1"},
    {"val.recursEnLinia", "Recurs en línia %1", "Recurso en línea %1", "Online resource %1"},
    {"val.recursEnLiniaContacte", "recurs en línia del contacte", "recurso en línea del contacto",
        "contact's online resource"},
    {"pub.redireccio",
        "El servidor ha respost amb una redirecció a %1. L'arxiu no s'hi ha enviat: comproveu l'adreça del catàleg.",
        "El servidor ha respondido con una redirección a %1. El archivo no se ha enviado allí: compruebe la "
        "dirección del catálogo.",
        "The server answered with a redirection to %1. The file was not sent there: check the catalogue's address."},
    {"pub.tempsEsgotat", "El servidor no ha respost en %1 segons.", "El servidor no ha respondido en %1 segundos.",
        "The server did not answer within %1 seconds."},
    {"pub.errorTLS",
        "No s'ha pogut establir una connexió segura (TLS) amb el servidor: el seu certificat no és vàlid o no parla "
        "TLS.",
        "No se ha podido establecer una conexión segura (TLS) con el servidor: su certificado no es válido o no "
        "habla TLS.",
        "No secure (TLS) connection could be made with the server: its certificate is not valid or it does not "
        "speak TLS."},
    {"pub.connexioTallada",
        "El servidor ha tancat la connexió abans de respondre. L'arxiu no s'ha tornat a enviar; no se sap si l'ha "
        "rebut.",
        "El servidor ha cerrado la conexión antes de responder. El archivo no se ha vuelto a enviar; no se sabe si "
        "lo ha recibido.",
        "The server closed the connection before answering. The file was not sent again; whether the server "
        "received it is not known."},
    {"pub.senseConnexio", "No s'ha pogut connectar amb el servidor %1.", "No se ha podido conectar con el servidor %1.",
        "Could not connect to the server %1."},
    {"pub.errorXarxa", "La xarxa ha fallat durant l'enviament.", "La red ha fallado durante el envío.",
        "The network failed during the upload."},
    {"pub.massaGran", "%1 és massa gran per enviar-lo: el catàleg rep paquets de %2 MB com a màxim. Trieu-ne un altre.",
        "%1 es demasiado grande para enviarlo: el catálogo recibe paquetes de %2 MB como máximo. Elija otro.",
        "%1 is too large to send: the catalogue is sent packages of at most %2 MB. Choose another one."},
    {"pub.avisHttp",
        "L'adreça %1 no és https: l'arxiu i el camp de contrasenya viatjaran sense xifrar, i qualsevol punt del camí "
        "els podria llegir o canviar.\n\nVoleu enviar-los igualment a aquesta adreça?",
        "La dirección %1 no es https: el archivo y el campo de contraseña viajarán sin cifrar, y cualquier punto del "
        "camino podría leerlos o cambiarlos.\n\n¿Desea enviarlos igualmente a esta dirección?",
        "The address %1 is not https: the file and its password field will travel unencrypted, and anything along "
        "the way could read or change them.\n\nSend them to this address all the same?"},
    {"pub.magatzemNoLaGuarda",
        "El magatzem de secrets de l'escriptori no ha volgut guardar la clau de publicació, i no pot quedar escrita "
        "al fitxer de configuració de l'usuari: se n'ha tret. Es farà servir fins que tanqueu el programa; la "
        "propera vegada es tornarà a demanar en publicar.",
        "El almacén de secretos del escritorio no ha querido guardar la clave de publicación, y no puede quedar "
        "escrita en el archivo de configuración del usuario: se ha quitado de él. Se usará hasta que cierre el "
        "programa; la próxima vez se volverá a pedir al publicar.",
        "The desktop's secret store refused to keep the publication key, and it must not stay written in the "
        "user's settings file: it has been taken out of it. It is used until you close the program; next time it "
        "is asked for again when publishing."},
    {"pub.clauNoGuardada",
        "El magatzem de secrets de l'escriptori no ha volgut guardar la clau de publicació. Es farà servir fins que "
        "tanqueu el programa; la propera vegada es tornarà a demanar.",
        "El almacén de secretos del escritorio no ha querido guardar la clave de publicación. Se usará hasta que "
        "cierre el programa; la próxima vez se volverá a pedir.",
        "The desktop's secret store refused to keep the publication key. It is used until you close the program; "
        "next time it is asked for again."},
    {"pub.senseMagatzem",
        "Aquest escriptori no té cap magatzem de secrets (Secret Service), i la clau de publicació no pot quedar "
        "escrita al fitxer de configuració de l'usuari: se n'ha tret. Es farà servir fins que tanqueu el programa; "
        "després es demanarà en publicar i només es guardarà mentre el programa estigui obert.\n\nPer guardar-la de "
        "manera segura, instal·leu un magatzem de secrets (per exemple, el paquet gnome-keyring o kwalletmanager) i "
        "torneu a entrar a la sessió.",
        "Este escritorio no tiene ningún almacén de secretos (Secret Service), y la clave de publicación no puede "
        "quedar escrita en el archivo de configuración del usuario: se ha quitado de él. Se usará hasta que cierre el "
        "programa; después se pedirá al publicar y solo se guardará mientras el programa esté abierto.\n\nPara "
        "guardarla de forma segura, instale un almacén de secretos (por ejemplo, el paquete gnome-keyring o "
        "kwalletmanager) y vuelva a entrar en la sesión.",
        "This desktop has no secret store (Secret Service), and the publication key must not stay written in the "
        "user's settings file: it has been taken out of it. It is used until you close the program; after that it "
        "is asked for when publishing and kept only while the program runs.\n\nTo keep it safely, install a secret "
        "store (for example the package gnome-keyring or kwalletmanager) and log in again."},
    {"llista.obertAlEditor",
        "No es pot eliminar «%1»: l'editor de metadades el té obert. Tanqueu-lo abans d'eliminar aquest registre.",
        "No se puede eliminar «%1»: el editor de metadatos lo tiene abierto. Ciérrelo antes de eliminar este "
        "registro.",
        "\"%1\" cannot be deleted: the metadata editor has it open. Close the editor before deleting this record."},
    {"llista.jaNoHiEs",
        "«%1» ja no és a la base de dades: un altre programa l'ha eliminat. La llista mostra ara les metadades tal "
        "com estan desades.",
        "«%1» ya no está en la base de datos: otro programa lo ha eliminado. La lista muestra ahora los metadatos "
        "tal como están guardados.",
        "\"%1\" is no longer in the database: another program deleted it. The list now shows the metasets as they "
        "are stored."},
    {"metaset.jaNoHiEs", "La metadada %1 ja no és a la base de dades: un altre programa l'ha eliminada.",
        "El metadato %1 ya no está en la base de datos: otro programa lo ha eliminado.",
        "The metaset %1 is no longer in the database: another program deleted it."},
    {"llista.jaNoHiSon",
        "Aquestes metadades ja no són a la base de dades: un altre programa les ha eliminat. La llista mostra ara "
        "les metadades tal com estan desades.\n%1",
        "Estos metadatos ya no están en la base de datos: otro programa los ha eliminado. La lista muestra ahora los "
        "metadatos tal como están guardados.\n%1",
        "These metasets are no longer in the database: another program deleted them. The list now shows the "
        "metasets as they are stored.\n%1"},
    {"exportacio.jaNoHiEs", "No exportada: ja no és a la base de dades, un altre programa l'ha eliminada",
        "No exportado: ya no está en la base de datos, otro programa lo ha eliminado",
        "Not exported: it is no longer in the database, another program deleted it"},
    {"edicio.desarCanvis",
        "Els canvis fets a «%1» encara no s'han desat.\nSí: desar-los. No: descartar-los. Cancel·lar: continuar "
        "editant.",
        "Los cambios hechos en «%1» aún no se han guardado.\nSí: guardarlos. No: descartarlos. Cancelar: seguir "
        "editando.",
        "The changes made to \"%1\" are not saved yet.\nYes: save them. No: discard them. Cancel: go on editing."},
    {"exportacio.totExportat", "Exportació acabada. Metadades exportades: %1.",
        "Exportación finalizada. Metadatos exportados: %1.", "Export finished. Metasets exported: %1."},
    {"exportacio.noTotExportat", "Exportació acabada. Metadades exportades: %1; no exportades: %2.",
        "Exportación finalizada. Metadatos exportados: %1; no exportados: %2.",
        "Export finished. Metasets exported: %1; not exported: %2."},
    {"exportacio.noComencada", "Exportació no començada. Metadades exportades: 0; no exportades: %1.",
        "Exportación no iniciada. Metadatos exportados: 0; no exportados: %1.",
        "Export not started. Metasets exported: 0; not exported: %1."},
    {"llista.usatAlEditor",
        "No es pot eliminar «%1»: la metadada oberta a l'editor el fa servir, encara que no s'hagi desat. Tanqueu "
        "l'editor o traieu-lo'n abans d'eliminar-lo.",
        "No se puede eliminar «%1»: el metadato abierto en el editor lo usa, aunque no se haya guardado. Cierre el "
        "editor o quíteselo antes de eliminarlo.",
        "\"%1\" cannot be deleted: the metaset open in the editor uses it, saved or not. Close the editor or take "
        "it out of the metaset before deleting it."},
    {"llista.usatPerRegistres", "No es pot eliminar «%1»: hi ha metadades desades que el fan servir.",
        "No se puede eliminar «%1»: hay metadatos guardados que lo usan.",
        "\"%1\" cannot be deleted: stored metasets use it."},
    {"llista.usatsAlEditor",
        "No es poden eliminar %1: la metadada oberta a l'editor els fa servir, encara que no s'hagi desat. Tanqueu "
        "l'editor o traieu-los-en abans d'eliminar-los.",
        "No se pueden eliminar %1: el metadato abierto en el editor los usa, aunque no se haya guardado. Cierre el "
        "editor o quíteselos antes de eliminarlos.",
        "%1 cannot be deleted: the metaset open in the editor uses them, saved or not. Close the editor or take "
        "them out of the metaset before deleting them."},
    {"llista.usatsPerRegistres", "No es poden eliminar %1: hi ha metadades desades que els fan servir.",
        "No se pueden eliminar %1: hay metadatos guardados que los usan.",
        "%1 cannot be deleted: stored metasets use them."},
    {"llista.nomCitat", "«%1»", "«%1»", "\"%1\""},
    {"llista.canviUsatPerRegistres", "No es pot canviar «%1»: hi ha metadades desades que el fan servir.",
        "No se puede cambiar «%1»: hay metadatos guardados que lo usan.",
        "\"%1\" cannot be changed: stored metasets use it."},
    {"llista.canviUsatAlEditor",
        "No es pot canviar «%1»: la metadada oberta a l'editor el fa servir, encara que no s'hagi desat. Tanqueu "
        "l'editor o traieu-lo'n abans de canviar-lo.",
        "No se puede cambiar «%1»: el metadato abierto en el editor lo usa, aunque no se haya guardado. Cierre el "
        "editor o quíteselo antes de cambiarlo.",
        "\"%1\" cannot be changed: the metaset open in the editor uses it, saved or not. Close the editor or take "
        "it out of the metaset before changing it."},
    {"inici.fitxerIdiomaErroni", "El fitxer d'idioma és erroni. Kelmo comença amb l'idioma per defecte: català.",
        "El archivo de idioma es erróneo. Kelmo empieza con el idioma por defecto: catalán.",
        "The language file is wrong. Kelmo starts with the default language: Catalan."},
    {"inici.capIdioma", "Kelmo no ha trobat cap idioma amb què començar.",
        "Kelmo no ha encontrado ningún idioma con el que empezar.", "Kelmo could not find any language to start with."},
    {"inici.idiomaNoAdmes", "L'idioma %1 no és un dels del programa: es fa servir el català.",
        "El idioma %1 no es uno de los del programa: se usa el catalán.",
        "The language %1 is not one of the program's: Catalan is used."},
    {"log.errorRegistrat", "S'ha anotat un error al registre d'errors.",
        "Se ha anotado un error en el registro de errores.", "An error has been recorded in the log file."},
    {"bdd.versioAntiga",
        "La base de dades escollida és d'una versió antiga de Kelmo. Feu servir una base de dades de la versió actual: "
        "%1",
        "La base de datos escogida es de una versión antigua de Kelmo. Use una base de datos de la versión actual: %1",
        "The chosen database is from an old version of Kelmo. Use a database of the current version: %1"},
    {"espera.espereu", "Espereu. . . ", "Espere. . . ", "Wait. . . "},
    {"espera.bddOcupada", "Un altre programa fa servir la base de dades. S'espera que l'alliberi...",
        "Otro programa está usando la base de datos. Se espera a que la libere...",
        "Another program is using the database. Waiting for it to let it go..."},
    {"espera.llegintBDD", "S'està llegint una altra base de dades...", "Se está leyendo otra base de datos...",
        "Reading another database..."},
    {"llista.carregada", "Carregada!", "¡Cargado!", "Loaded!"},
    {"boto.dAcord", "&D'acord", "&Aceptar", "&OK"},
    {"boto.cancella", "&Cancel·la", "&Cancelar", "&Cancel"},
    {"inici.jaEnMarxa", "Ja hi ha una instància de l'aplicació!", "¡Ya existe una instancia de la aplicación!",
        "A previous instance of the application is running!"},
    {"inici.errorInicial",
        "Error en iniciar Kelmo. Causa:", "Error al iniciar Kelmo. Causa:", "Error initialising Kelmo. Cause:"},
    {"cfg.noDesats",
        "La configuració %1 no s'ha pogut desar al fitxer de configuració «%2». Kelmo fa servir els valors per "
        "defecte en aquesta sessió.",
        "La configuración %1 no se ha podido guardar en el archivo de configuración «%2». Kelmo usa los valores por "
        "defecto en esta sesión.",
        "The settings %1 could not be written to the settings file \"%2\". Kelmo uses their default values for this "
        "run."},
    {"cfg.configuracioMalmesa",
        "El fitxer de configuració de l'usuari %1 no es podia llegir. Kelmo comença amb els valors per defecte; se "
        "n'ha guardat una còpia a %2.",
        "El archivo de configuración del usuario %1 no se podía leer. Kelmo empieza con los valores por defecto; se "
        "ha guardado una copia en %2.",
        "The user's settings file %1 could not be read. Kelmo starts with the default values; a copy of it was kept "
        "in %2."},
    {"combo.codiNoHiEs", "El codi «%1» no apareix a la llista.", "El código «%1» no aparece en la lista.",
        "The code \"%1\" is not in the list."},
    {"combo.citacioNoHiEs", "El tesaurus «%1» no apareix a la llista.", "El tesauro «%1» no aparece en la lista.",
        "The thesaurus \"%1\" is not in the list."},
    {"paraulaClau.jaNoHiEs", "Aquesta paraula clau ja no és a la llista.", "Esta palabra clave ya no está en la lista.",
        "This keyword is no longer in the list."},
    {"contacte.modificarTelefon",
        "Modificar número de telèfon:", "Modificar número de teléfono:", "Change telephone number:"},
    {"contacte.modificarFax", "Modificar número de fax:", "Modificar número de fax:", "Change fax number:"},
    {"contacte.modificarPuntEntrega",
        "Modificar punt d'entrega:", "Modificar punto de entrega:", "Change delivery point:"},
    {"contacte.modificarEmail",
        "Modificar adreça electrònica:", "Modificar correo electrónico:", "Change e-mail address:"},
    {"filtre.xslt", "Fulls d'estil XSLT (*.xsl*)", "Hojas de estilo XSLT (*.xsl*)", "XSLT stylesheets (*.xsl*)"},
    {"filtre.zip", "Paquets ZIP (*.zip)", "Paquetes ZIP (*.zip)", "ZIP packages (*.zip)"},
    {"filtre.bddTesaurus", "Bases de dades de Kelmo (*.mdb *.sqlite *.db)",
        "Bases de datos de Kelmo (*.mdb *.sqlite *.db)", "Kelmo databases (*.mdb *.sqlite *.db)"},
    {"frm_Map.datum", "Dàtum:", "Dátum:", "Datum:"},
    {"PROJ4.errorTransformant",
        "Error en transformar les coordenades: reviseu les coordenades i els paràmetres de la transformació.",
        "Error al transformar las coordenadas: revise las coordenadas y los parámetros de la transformación.",
        "Error transforming coordinates: check the coordinates and the parameters of the transformation."},
    {"quadre.limit", "Aquest camp admet com a màxim %1 caràcters: el que s'hi afegia no s'ha acceptat.",
        "Este campo admite como máximo %1 caracteres: lo que se añadía no se ha aceptado.",
        "This box takes at most %1 characters: what was being added was not taken."},
};

// Walks the table from the top and answers a pointer into it, valid for the whole run, or null
// when no row has the key, which messageText() tests before it reads a language. strcmp compares
// the characters and not the addresses, so the key may come from another literal or a buffer with
// the same content. The key itself must not be null. The search is linear, which suits texts that
// are looked up when something is about to be shown.
const MessageRow *findMessageRow(const char *key)
{
    for (const MessageRow &row : kMessageRows) {
        if (std::strcmp(row.key, key) == 0)
            return &row;
    }
    return nullptr;
}

} // namespace

// Finds the row and picks the wording by the language code. The markers %1, %2 and so on are left
// in the text for the caller to fill with arg(). For example "visor.limitMemoria" with "EN" gives
// "%1 MB of memory", and arg(64) on it gives "64 MB of memory". The code is compared with its
// case, so "en" does not count as "EN" and gives Catalan.
QString messageText(const char *key, const QString &langid)
{
    const MessageRow *row = findMessageRow(key);
    // A key without a row is shown as it stands instead of throwing, as uiText() does for a key it
    // lacks. These texts are often made while another error is being handled, where a second
    // exception would hide the first. Such a text holds no markers, so a later arg() leaves it
    // unchanged apart from a warning by Qt.
    if (!row)
        return QString::fromLatin1(key);
    // Italian has no wording of its own in the table and takes the Spanish one. A fourth language
    // would need a field in MessageRow, a string in each row and a test here before the Catalan
    // fallback.
    if (langid == QLatin1String("ES") || langid == QLatin1String("IT"))
        return QString::fromUtf8(row->spanish);
    if (langid == QLatin1String("EN"))
        return QString::fromUtf8(row->english);
    // Reached by "CA", by an empty code and by a code not tested above, so there is a wording for
    // whatever language code is passed.
    return QString::fromUtf8(row->catalan);
}

// Takes the language from the LANGID entry of the loaded interface texts, and reads it again at
// each call, so a switch of language takes effect with the next message. A QString made earlier
// keeps the language it was made in; a caller that must follow a switch should keep the key and
// ask again.
QString messageText(const char *key)
{
    const LanguageTexts &texts = textosIdioma();
    // Item() throws for a key that is not held, so contains() is asked first. While no language is
    // loaded the code passed on is empty, and the message comes out in Catalan. This is what lets
    // errors met early in startup be worded at all.
    return messageText(
        key, texts.contains(QStringLiteral("LANGID")) ? texts.Item(QStringLiteral("LANGID")) : QString());
}

// Gives the Catalan, Spanish and English wordings one under the other, whatever LANGID says, for a
// moment when the reader's language cannot be known. For example "inici.capIdioma" gives three
// lines, one for each language. A text with line breaks of its own gives more lines than three,
// and a key without a row gives the key three times. Markers stay in the three parts, and one
// arg() fills the same marker in each of them.
QString messageTextInEveryLanguage(const char *key)
{
    return messageText(key, QStringLiteral("CA")) + QLatin1Char('\n') + messageText(key, QStringLiteral("ES"))
        + QLatin1Char('\n') + messageText(key, QStringLiteral("EN"));
}

// Lists the keys in the order of the table, so that a caller can go through the messages without
// seeing the rows. The pointers lead to the literals in kMessageRows and stay valid for the whole
// run; the caller must not free them. A key written twice in the table would be listed twice here,
// although findMessageRow() answers its first row both times.
QList<const char *> messageTextKeys()
{
    QList<const char *> keys;
    for (const MessageRow &row : kMessageRows)
        keys.append(row.key);
    return keys;
}

// Answers a reference to one list that lives for the whole run, so what one part of the program
// appends is what another reads, shows or clears. It is made empty at the first call. C++ makes
// that creation safe between threads, but not the later use of the list, which has no lock here. A
// reference or iterator to one of its elements may be left dangling by a later append.
QList<StartupNotice> &startupNotices()
{
    static QList<StartupNotice> notices;
    return notices;
}

// Answers the flag by reference, so the same call reads it and sets it: startupFailed() = true
// marks the failure, and later calls see it. It starts as false, and nothing in these functions
// sets it or puts it back; that is left to the callers.
bool &startupFailed()
{
    static bool failed = false;
    return failed;
}

namespace {

// What is known of the main database: its path and whether it can be written. Both belong
// together, since motiuNomesLectura() gives the reason only when asked about this very path. The
// fields must keep this order, because setNomesLectura() fills them by position.
struct MainDatabaseReadOnly {
    // Kept in the form comparableDatabasePath() gives, not as the caller wrote it. Empty until
    // setNomesLectura() is called.
    QString path;
    // Writable until told otherwise, so before the first call of setNomesLectura()
    // readOnlyReason() gives no reason and no write is refused on account of this record.
    platform::WriteAccess access = platform::WriteAccess::Writable;
};

// Holds the single record for the run. setNomesLectura() writes it, motiuNomesLectura() and
// databaseRefusal() read it. As there is one record and not one for each file, setting it for a
// second database replaces what was known of the first. It is answered by reference so that the
// writer changes the record itself and not a copy, and it has no lock of its own.
MainDatabaseReadOnly &mainDatabaseReadOnly()
{
    static MainDatabaseReadOnly database;
    return database;
}

// Turns a relative name into an absolute one, so that the same file named both ways compares
// equal: in the folder /data, "kelmo.db" and "/data/kelmo.db" both give "/data/kelmo.db". The
// current folder at the moment of the call counts, so a relative name must be given from the same
// folder when setting and when asking. Symbolic links are not followed: what is compared later is
// text, not files.
QString comparableDatabasePath(const QString &path)
{
    return QFileInfo(path).absoluteFilePath();
}

// The reason is worded when it is shown, so that it follows a switch of the interface language.
QString readOnlyReason(const MainDatabaseReadOnly &database)
{
    // The switch has no default, so a compiler that checks enumerations can point here when
    // WriteAccess gains a value. A value without a case would leave the switch and give the empty
    // reason, which callers read as "can be written".
    switch (database.access) {
    case platform::WriteAccess::FileReadOnly:
        // The reasons begin in lower case and end with a full stop because they are put at the end
        // of another sentence, after "because": with this one, "bdd.desarNomesLectura" reads in
        // English "Nothing was saved: the database can only be read, because the file is
        // read-only."
        return messageText("bdd.arxiuNomesLectura");
    case platform::WriteAccess::FolderReadOnly:
        // The file itself may be writable here; it is its folder that is not, so the folder is
        // named. For /data/kelmo/a.db absolutePath() gives /data/kelmo, without the file's name.
        return messageText("bdd.carpetaNomesLectura").arg(QFileInfo(database.path).absolutePath());
    // Listed with a break, not left out, so that the switch names the value and it is plain that a
    // writable database has no reason to give.
    case platform::WriteAccess::Writable:
        break;
    }
    // An empty reason means that writing is not refused. motiuNomesLectura() passes it on and
    // refuseOnReadOnlyDatabase() tests for it, so a text must not be put here for the writable
    // case.
    return {};
}

} // namespace

// Words why a path must not be read or written as an ordinary file, or answers an empty text when
// these tests find nothing against it. Empty does not mean that the file exists or can be opened:
// a missing file passes, since ELOOP is the one failure of the path that is told here. A caller
// that has already found the file can use foundFileRefusal(), which knows more causes.
QString openDatabaseFileRefusal(const QString &path)
{
    // The kind is asked before the path is resolved, so a file of the open database, or a name
    // with a NUL, is told as such and the test for links is not reached.
    switch (platform::heldKindOf(path)) {
    case platform::HeldKind::Database:
        return messageText("bdd.esLaBaseOberta").arg(path);
    // A companion is told apart from the database itself because the user may not know the file:
    // the text calls it a working file of the open database and does not claim that it is the
    // database.
    case platform::HeldKind::Companion:
        return messageText("bdd.esArxiuDeLaBaseOberta").arg(path);
    case platform::HeldKind::HoldsNul:
        return messageText("fitxer.nomAmbNul").arg(QString(path).replace(QChar(0), QStringLiteral("\\0")));
    // Leaves the switch and not the function, because a name that is not held still has to pass
    // the test for links below.
    case platform::HeldKind::None:
        break;
    }
    // A path the system cannot follow to its end is told as such, not as a missing file.
    if (platform::ResolvedPath(path).failure() == ELOOP)
        return messageText("fitxer.massaEnllacos").arg(path);
    // Failures of the path other than ELOOP end here as well and are not reported, so callers
    // still have to handle the failure of the opening itself.
    return {};
}

// Puts the names in the quotation marks of the interface language and joins them with commas: A
// and B give "A", "B" in English and «A», «B» in Catalan. The marks come from "llista.nomCitat",
// so they change with LANGID. An empty list gives an empty text. The names are not shortened or
// limited in number.
QString quotedNames(const QStringList &names)
{
    QStringList quoted;
    for (const QString &name : names)
        quoted << messageText("llista.nomCitat").arg(name);
    return quoted.join(QStringLiteral(", "));
}

// Chooses between the wording for one name and the wording for several, so that verbs and pronouns
// agree in the three languages. Both keys should belong to the same refusal, as
// "llista.usatPerRegistres" and "llista.usatsPerRegistres" do. The list is expected to hold a
// name: an empty one takes the plural wording with nothing in the place of the names.
QString namedRefusal(const char *singularKey, const char *pluralKey, const QStringList &names)
{
    // The singular texts have the quotation marks around %1 already, so the name goes in bare; the
    // plural ones have none, so quotedNames() adds them. With one name A the English text starts
    // "A" cannot be deleted, and with A and B it starts "A", "B" cannot be deleted. A new pair of
    // keys has to follow the same rule, or the marks come out doubled or missing. constFirst()
    // needs a list that is not empty, which the size test ensures.
    return names.size() == 1 ? messageText(singularKey).arg(names.constFirst())
                             : messageText(pluralKey).arg(quotedNames(names));
}

// Shortens a long path for display by cutting out its middle, because its start and its end, where
// the file's name stands, tell the user most. The result is for showing and no longer names the
// file, so it must not be used to open it. Lengths are counted in UTF-16 units, as QString does,
// and the result is no longer than kLongestShownPath.
QString shownPath(const QString &path)
{
    // A path of exactly the longest length is shown whole, as an ellipsis would gain nothing
    // there.
    if (path.size() <= kLongestShownPath)
        return path;
    // Cut between whole characters: a surrogate pair stays together on its side.
    qsizetype head = kLongestShownPath / 2;
    // The one unit taken off is the place of the ellipsis. With a limit of 10, head is 5 and tail
    // is 10 - 5 - 1 = 4, and 5 + 1 + 4 is 10 again. The limit must be at least 3: with less, tail
    // would be 0 or below and the look at the first character of the tail would fall outside the
    // path.
    qsizetype tail = kLongestShownPath - head - 1;
    // The last unit of the head is looked at. If it is the first half of a pair, its second half
    // lies in the part cut out, and half a pair is not a valid character, so the head gives it up.
    if (path.at(head - 1).isHighSurrogate())
        --head;
    // The same at the other side: a tail that begins with the second half of a pair has lost the
    // first, so it starts one unit later. With both cuts the result is two units shorter than the
    // limit.
    if (path.at(path.size() - tail).isLowSurrogate())
        --tail;
    // left() and right() copy their parts, so the caller's path is unchanged. Head and tail cannot
    // overlap, because the path is longer than the two together.
    return path.left(head) + QStringLiteral("\u2026") + path.right(tail);
}

// Words the refusal that the found file itself reports, so the text speaks of the file that was
// found and not of whatever the name may lead to later. The path is used for the wording alone and
// can be the name as the user gave it. An empty text means that there is no refusal.
QString foundFileRefusal(const platform::FoundFile &found, const QString &path)
{
    return fileRefusalText(found.refusal(), path);
}

// Gives each cause its own sentence, for callers that have the cause but not the found file. The
// causes shared with openDatabaseFileRefusal() use the same keys, so the user reads the same words
// whichever check met the file first. The result is empty for None alone: an unknown cause still
// gets a general text.
QString fileRefusalText(platform::FileRefusal refusal, const QString &path)
{
    using platform::FileRefusal;
    // There is no default, so that a compiler can warn when FileRefusal gains a value. Until it
    // has a case of its own, such a value falls to the general text after the switch.
    switch (refusal) {
    case FileRefusal::None:
        // Callers can test the text for being empty instead of comparing the cause.
        return {};
    case FileRefusal::HeldDatabase:
        return messageText("bdd.esLaBaseOberta").arg(path);
    case FileRefusal::HeldCompanion:
        // A working file is refused as the database is: SQLite keeps its journal and shared state
        // in such files, and writing another document over one would damage the database it
        // belongs to.
        return messageText("bdd.esArxiuDeLaBaseOberta").arg(path);
    case FileRefusal::HoldsNul:
        // Written as in openDatabaseFileRefusal(), with the NUL made visible; a change to the way
        // it is shown belongs in both places.
        return messageText("fitxer.nomAmbNul").arg(QString(path).replace(QChar(0), QStringLiteral("\\0")));
    case FileRefusal::Missing:
        // Said when nothing stands at the name. A path that cannot be followed to its end has
        // causes of its own below, so that the user is not sent looking for a file that is there.
        return messageText("fitxer.noExisteix").arg(path);
    case FileRefusal::Folder:
        return messageText("fitxer.esCarpeta").arg(path);
    case FileRefusal::NotPlain:
        // Covers pipes, devices and sockets in one sentence. Opening a pipe can wait without end
        // for a writer, and reading a device can have effects of its own, so the text says that it
        // is not opened.
        return messageText("fitxer.noEsArxiuComu").arg(path);
    case FileRefusal::NameTooLong:
        // The limit may be that of one part of the path or of the whole, and the system does not
        // tell which, so the text names both.
        return messageText("fitxer.nomMassaLlarg").arg(path);
    case FileRefusal::TooManyLinks:
        // A link a that leads to b, which leads back to a, ends here, and so does a chain that is
        // merely too long: the system gives the same error for the two, hence the "or" in the
        // text.
        return messageText("fitxer.massaEnllacos").arg(path);
    case FileRefusal::NotAFolderOnTheWay:
        // For example /data/a.xml/b.xml where a.xml is a file: the name fails on the way, before
        // b.xml is looked for, so "there is no file" would mislead.
        return messageText("fitxer.camiNoCarpeta").arg(path);
    case FileRefusal::NoAccess:
        // The permission may be lacking on a folder of the path or on the file, and the text is
        // worded to hold for both.
        return messageText("fitxer.senseAcces").arg(path);
    case FileRefusal::TooLarge:
        // No figure is given, because the limit depends on what the file is read for and this
        // function is told only the cause. Where the limit is known, the table has texts with the
        // figure, such as "grafic.massaGran" and "imp.registreMassaGran".
        return messageText("fitxer.massaGran").arg(path);
    case FileRefusal::NoSizeGiven:
        // Some files, such as those under /proc on Linux, give a size of 0 and yet have content.
        // Without a size it cannot be known beforehand whether the file keeps within a limit, so
        // it is told apart from an empty file, which has a text of its own in the table.
        return messageText("fitxer.senseMida").arg(path);
    // Left to the text after the switch, which also serves a value that has no case.
    case FileRefusal::Other:
        break;
    }
    // This text tells the user that the error log says why. Nothing is logged here, so the code
    // that met the failure has to have logged it, or the user is sent to a log without the cause.
    return messageText("fitxer.noEsPotObrir").arg(path);
}

// Gives the reason why the database at this path can only be read, or an empty text. Empty covers
// four cases: the path is empty, it is not the one recorded, nothing has been recorded yet, or the
// database can be written. A caller therefore cannot take an empty answer as proof that a file it
// has not recorded is writable.
QString motiuNomesLectura(const QString &path)
{
    const MainDatabaseReadOnly &database = mainDatabaseReadOnly();
    // The empty path is turned away first, so that it cannot match a record that has no path yet.
    // The path is converted exactly as setNomesLectura() converted the stored one; comparing the
    // raw text would miss a database recorded by a relative name and asked about by its absolute
    // one.
    return !path.isEmpty() && comparableDatabasePath(path) == database.path ? readOnlyReason(database) : QString();
}

// Records path and access together, replacing what was recorded before. It is also the way to lift
// the restriction: the same path with Writable makes motiuNomesLectura() answer an empty text from
// then on. It changes no permission and opens nothing; it keeps what the caller found out, and
// must be called again when that changes or another database is opened.
void setNomesLectura(const QString &path, platform::WriteAccess access)
{
    // The whole record is assigned at once, so the access of one database cannot stay beside the
    // path of another.
    mainDatabaseReadOnly() = {comparableDatabasePath(path), access};
}

// To be called before a write is begun: it throws when the database at the path is recorded as
// read-only and returns quietly otherwise. The error carries the number DatabaseReadOnly, so
// isDatabaseRefusal() and databaseRefusal() recognise it just as one raised by the database
// itself. The source names the calling operation and travels with the error to the log.
void refuseOnReadOnlyDatabase(const QString &path, const QString &source)
{
    const QString reason = motiuNomesLectura(path);
    // The description is complete for showing as it is, since the reason ends the sentence.
    // databaseRefusal() does not reuse it but words the refusal again from the record;
    // tellDatabaseRefusal() writes this description to the log.
    if (!reason.isEmpty())
        throw platform::RuntimeError(
            platform::ErrorNumber::DatabaseReadOnly, source, messageText("bdd.desarNomesLectura").arg(reason));
}

// Turns an error met while reading another database, such as one chosen for an import, into a
// sentence about that file. The tests go from the most detailed to the most general: a refused
// neighbour file, then a lack of room for the copy, then the error's number, then a general text.
// It answers a text in every case, so the caller needs no wording of its own. It neither logs nor
// shows anything.
QString sourceDatabaseRefusal(const platform::RuntimeError &error, const QString &path)
{
    // Asked by type before the number, because this error carries what a number cannot: the cause
    // and the name of the file beside the database. The cast of a pointer gives null for another
    // type of error and does not throw.
    if (const auto *refused = dynamic_cast<const platform::SecondDatabaseRefused *>(&error)) {
        using Cause = platform::SqliteFoundFile::Cause;
        // The name is held as the bytes the file system uses. decodeName() turns them into text by
        // Qt's rule for file names, the reverse of encodeName(), so a name with accents can be
        // shown.
        const QString beside = QFile::decodeName(refused->refusal().path);
        // Should a cause have no case here, control leaves the switch and goes on to the tests
        // below, ending with a text chosen by the error's number.
        switch (refused->refusal().cause) {
        case Cause::Link:
            // Both names go into one arg() call, which fills the markers in a single pass: a path
            // that itself contains "%2" is shown as it is. With two calls in a row, the second
            // could put its text inside the first path.
            return messageText("imp.costatEnllac").arg(path, beside);
        case Cause::NotPlain:
            return messageText("imp.costatNoComu").arg(path, beside);
        case Cause::Folder:
            return messageText("imp.costatCarpeta").arg(path, beside);
        case Cause::DatabaseFile:
            // Stands for two situations that the text names together: the neighbour is the
            // database itself under another name, or it is a file of a database this program has
            // open.
            return messageText("imp.costatRetingut").arg(path, beside);
        case Cause::SeveralNames:
            // A hard link gives one file several names, so a file found beside the database may be
            // reached from elsewhere too. The text allows for that by saying that it is perhaps
            // someone else's.
            return messageText("imp.costatDiversosNoms").arg(path, beside);
        case Cause::Empty:
            // Concerns the chosen file and not a neighbour, so the name beside is not used. An
            // empty file is told apart from one that is not a database, for which the number
            // NotADatabase has its own text.
            return messageText("imp.arxiuBuit").arg(path);
        case Cause::StrayLog:
            // The text speaks of a log that the database does not use, and leaves its removal to
            // the owner: nothing is deleted here.
            return messageText("imp.registreAlie").arg(path, beside);
        case Cause::CannotMake:
            // Names the file that would have to be made, so the user can see which folder lacks
            // the permission to write.
            return messageText("imp.costatNoEsPotFer").arg(path, beside);
        }
    }
    // The need is rounded up to whole MB and the free room down, so the text does not show two
    // equal figures when the room falls just short. A need of 10485761 bytes, one more than 10 MB,
    // gives (10485761 + 1048575) >> 20 = 11, and 10485760 free bytes give 10. Folder and figures
    // come from the error, as they were when the room was measured.
    if (const auto *room = dynamic_cast<const platform::SourceCopyNoRoom *>(&error))
        return messageText("imp.copiaSenseLloc")
            .arg(path)
            .arg((room->needed() + (1 << 20) - 1) >> 20)
            .arg(room->folder())
            .arg(room->free() >> 20);
    // From here on the number decides. The limits put into these texts are read from
    // platform::kSourceBounds and busyTimeout() and not written out again, so a change of a limit
    // also changes what the user is told.
    switch (error.number()) {
    case platform::ErrorNumber::DatabaseFull:
        // Differs from the lack of room above: there the room was found short and the error
        // carries the figures, here the folder filled during the copying. This error gives no
        // folder, so the temporary folder is asked of Qt at this moment.
        return messageText("imp.copiaPlena").arg(path, QDir::tempPath());
    case platform::ErrorNumber::SourceReaderProcessorTime:
        // This is time spent by the processor, not by the clock: a reader that merely waits does
        // not use it up. A reader that makes no progress has the number SourceReaderStopped
        // instead.
        return messageText("imp.lectorTempsEsgotat").arg(path).arg(platform::kSourceBounds.processorSeconds);
    case platform::ErrorNumber::SourceReaderAnswers:
        // A shift by 10 divides by 1024 and drops the rest, so a limit of 1048576 bytes would be
        // shown as 1024 kB.
        return messageText("imp.lectorRespostes").arg(path).arg(platform::kSourceBounds.answerBytes >> 10);
    case platform::ErrorNumber::SourceReaderCancelled:
        // A text is given here although the user ended the reading, unlike a cancelled wait in
        // databaseRefusal(), which can give an empty one.
        return messageText("imp.lectorCancellat").arg(path);
    case platform::ErrorNumber::DatabaseNeedsRecovery:
        // SQLite names the rollback journal after the database with "-journal" added, so for
        // /data/a.db the text shows /data/a.db-journal. The name is built here from the path
        // given, because the number alone does not carry it. The text tells the user not to expect
        // a reading until a program that may write the file has undone the change.
        return messageText("imp.diariPendent").arg(path, path + QStringLiteral("-journal"));
    case platform::ErrorNumber::DatabaseBusy:
        // The wait is held in milliseconds and told in seconds, rounded up so that a short wait is
        // not shown as 0: 1500 gives 2499 / 1000 = 2, and 2000 gives 2999 / 1000 = 2. The figure
        // is made a string so that it can go into the same arg() call as the path.
        return messageText("imp.bloquejada").arg(path, QString::number((platform::busyTimeout() + 999) / 1000));
    case platform::ErrorNumber::NotADatabase:
        return messageText("imp.noEsArxiuDeBaseDeDades").arg(path);
    case platform::ErrorNumber::SharedMemoryNeedsRecovery:
        // In WAL mode SQLite keeps the shared memory in a file named after the database with
        // "-shm" added. As with the journal, the name is built here for the text.
        return messageText("imp.memoriaCompartidaMalmesa").arg(path, path + QStringLiteral("-shm"));
    case platform::ErrorNumber::SourceReaderStopped:
        // The time told is the wait for a lock and the silence allowed added together, both in
        // milliseconds, then rounded up to seconds. With 5000 and 20000 it would be 25999 / 1000 =
        // 25. Naming the silence alone would give the user a shorter time than the one waited.
        return messageText("imp.lectorAturat")
            .arg(path)
            .arg((platform::busyTimeout() + platform::kSourceBounds.silence.count() + 999) / 1000);
    case platform::ErrorNumber::SourceReaderOutOfMemory:
        // A shift by 20 turns bytes into whole MB: 268435456 would be shown as 256.
        return messageText("imp.lectorSenseMemoria").arg(path).arg(platform::kSourceBounds.memoryBytes >> 20);
    case platform::ErrorNumber::SourceReaderEnded:
        // The text asks the user to try again, since a file that was changed while it was read may
        // be whole the next time.
        return messageText("imp.lectorAcabat").arg(path);
    case platform::ErrorNumber::SourceReaderBusy:
        // Nothing is wrong with this file: another reading is still going on, and the text says
        // that this one can follow.
        return messageText("imp.lectorOcupat").arg(path);
    case platform::ErrorNumber::SourceReaderMissing:
        // Names the reader program by its path and not just the database, because what has to be
        // put right is the installation and not the file chosen.
        return messageText("imp.lectorNoEngega").arg(path, platform::sourceReaderPath());
    default:
        // Reached by a number without a case above. The text refers to the error log, so the
        // caller has to log the error itself, with its number and description, for that to hold.
        return messageText("fitxer.noEsPotObrir").arg(path);
    }
}

// Tells whether an error is a database that is busy or can only be read, by its number alone,
// without making a text or showing anything. It suits a handler that must decide whether to stop
// the whole operation or go on with the next item. A cancelled wait counts here only if its error
// has one of these two numbers; isWaitCancelled() asks for that case by type.
bool isDatabaseRefusal(const std::exception &error)
{
    const auto *runtime = dynamic_cast<const platform::RuntimeError *>(&error);
    // An exception that is not a RuntimeError gives a null pointer, and the && then ends the test
    // before the number is read.
    return runtime
        && (runtime->number() == platform::ErrorNumber::DatabaseBusy
            || runtime->number() == platform::ErrorNumber::DatabaseReadOnly);
}

namespace {

// The words of a busy refusal by whoever kept the lock, for each operation's own words.
struct BusyWords {
    // Doubles as the name of the row: callers pass this key to say which operation was refused,
    // and busyWords() finds the other two by it.
    const char *busy; // another computer: no holder seen on this one
    // The text takes the seconds waited as %1, so the wordings used in this column need that
    // marker.
    const char *reading; // programs of this computer that only read
    // Filled in without an argument, so a wording used here must not hold a marker, or the user
    // would see a bare %1.
    const char *local; // another program of this computer that writes or holds it whole
};

// The rows are, from the top, for operations in general, for saving a metaset and for an import.
// The first must stay first, because busyWords() falls back on it. A new operation with words of
// its own needs a row here and three rows in kMessageRows: a key missing there would be shown to
// the user as a bare key.
const BusyWords kBusyWords[] = {
    {"bdd.ocupada", "bdd.llegida", "bdd.programaLocal"},
    {"bdd.ocupadaDesant", "bdd.llegidaDesant", "bdd.programaLocalDesant"},
    {"imp.ocupada", "imp.llegida", "imp.programaLocal"},
};

// Finds the words that go with an operation's busy key, so callers pass one key and not three. For
// example "bdd.ocupadaDesant" leads to "bdd.llegidaDesant" and "bdd.programaLocalDesant". The key
// must not be null. The reference leads into the constant table and stays valid for the whole run.
const BusyWords &busyWords(const char *busyKey)
{
    for (const BusyWords &words : kBusyWords) {
        // Compares the characters, because equal literals in different source files need not have
        // the same address.
        if (std::strcmp(busyKey, words.busy) == 0)
            return words;
    }
    // A key without a row gets the general words, which fit whatever operation was refused: they
    // say that this could not be done and that nothing was changed.
    return kBusyWords[0];
}

} // namespace

// Tells a wait the user ended from one that ran out. The type decides and not the number, and the
// cast of a pointer gives null, not an exception, for an error of another type. It takes a
// std::exception, so a general handler can ask without knowing the type.
bool isWaitCancelled(const std::exception &error)
{
    return dynamic_cast<const platform::DatabaseWaitCancelled *>(&error) != nullptr;
}

// Words a refusal by the database in the terms of the operation that busyKey names. The answer has
// three forms: no value when the error is not such a refusal and is left to the caller; an empty
// text when the user ended the wait and there is nothing to say; otherwise the sentence to show. A
// caller must test for a value first, since an empty text still means that the operation was not
// done.
std::optional<QString> databaseRefusal(const platform::RuntimeError &error, const char *busyKey)
{
    // A lock is told by who kept it, as far as this computer shows it: programs that only read the
    // database (with the wait they outlasted), another program of this computer, or another
    // computer; in the words of the operation refused.
    const BusyWords &words = busyWords(busyKey);
    // The particular types are tested before the number. If such an error also carries the number
    // DatabaseBusy, a test of the number placed first would blame another computer for a lock held
    // on this one. The wait is put into the text in whole seconds.
    if (dynamic_cast<const platform::DatabaseBeingRead *>(&error))
        return messageText(words.reading).arg(platform::busyTimeout() / 1000);
    // The lock was kept by another program on this computer, so the text tells the user to finish
    // there, which is more use than "try again in a moment".
    if (dynamic_cast<const platform::DatabaseHeldLocally *>(&error))
        return messageText(words.local);
    // An import that stops half-way through its list has to say so, even if the user ended the
    // wait: it gets "imp.esperaCancellada". For the other operations the user has just chosen to
    // stop, so the text is empty but the optional holds a value, which keeps the caller from
    // treating the error as an unknown one.
    if (isWaitCancelled(error))
        return std::strcmp(busyKey, "imp.ocupada") == 0 ? messageText("imp.esperaCancellada") : QString();
    // Uses the key as it was passed and not the row found for it. A key without a row in
    // kBusyWords therefore still gives its own text here, and falls back on the general words only
    // in the two cases above.
    if (error.number() == platform::ErrorNumber::DatabaseBusy)
        return messageText(busyKey);
    // What is left after the locks is a database that can only be read; an error with another
    // number is not worded here. No value, and not an empty text, is answered, because the empty
    // text stands for a cancelled wait.
    if (error.number() != platform::ErrorNumber::DatabaseReadOnly)
        return std::nullopt;
    // The error does not say which database refused, so the record of the main one is read without
    // comparing paths, unlike in motiuNomesLectura().
    const QString reason = readOnlyReason(mainDatabaseReadOnly());
    // The record can be without a reason although the database refused the write, for instance
    // when the file became read-only after setNomesLectura() was called. The sentence ends in
    // "because" and needs a reason, so the read-only file is named as the cause then.
    return messageText("bdd.desarNomesLectura").arg(reason.isEmpty() ? messageText("bdd.arxiuNomesLectura") : reason);
}

// For use in a handler: logs the refusal, shows it and answers true when the error was one that
// databaseRefusal() words. False leaves the error to the caller, which must then report it or
// throw it on. With a busy error and "bdd.ocupadaDesant" in English the user reads that another
// computer is using the database and that the metaset stays open and unsaved. As the function is
// noexcept, an exception leaving it would end the program.
bool tellDatabaseRefusal(const QString &where, const std::exception &error, const char *busyKey) noexcept
{
    try {
        const auto *runtime = dynamic_cast<const platform::RuntimeError *>(&error);
        // An exception of another type has neither a number nor a source to log, so it goes back
        // to the caller untouched.
        if (!runtime)
            return false;
        const std::optional<QString> refusal = databaseRefusal(*runtime, busyKey);
        // Tests whether there is a value, not whether the text is empty. An error that is not a
        // refusal is neither logged nor shown here, so the caller can log it without making a
        // second entry.
        if (!refusal)
            return false;
        // Logged before the dialog is shown, so the entry is there even if showing the dialog
        // throws. The log gets the error's own description, which serves a maintainer, while the
        // dialog gets the sentence in the user's language. A cancelled wait is logged too,
        // although nothing is shown for it.
        logErrors().append(where, runtime->source(), QString::number(runtime->number()), runtime->description(), false);
        // A wait the user ended is the user's own choice: nothing to tell.
        if (!refusal->isEmpty())
            platform::dialogs().message(*refusal, platform::MessageIcon::Warning);
        // True also when no dialog was shown, after a cancelled wait: the error has been dealt
        // with, but the operation was still not carried out.
        return true;
    } catch (...) {
        // Wording, logging and showing can each throw, for lack of memory among other causes. Such
        // an exception is dropped and the caller is told false, so it handles the first error by
        // its own means. The entry may already be in the log by then, and the caller may add a
        // second one.
        return false;
    }
}

} // namespace kelmo
