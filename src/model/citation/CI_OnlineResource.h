#pragma once

#include "core/isoCodeListElement.h"
#include "core/isoVariablesGlobals.h"
#include "platform/XmlDocument.h"

#include <QString>
#include <memory>

namespace kelmo::platform {
class Cursor;
}

namespace kelmo {

// An address on the network with its protocol, application profile, name, description and
// function: a party's contact resource, a metaset's extension resource or a member of a digital
// transfer option. Stored in CI_ONLINERESOURCE.
class CI_OnlineResource {
public:
    CI_OnlineResource();

    qint64 id = 0; // CI_ONLINERESOURCE.ID; 0 while not stored
    QString LINKAGE;
    QString PROTOCOL;
    QString applicationProfile;
    QString name;
    QString description;
    CodeElementPtr var_function; // an element of the online-function list; id -1: not set

    void Inicialitzar(GlobalsPtr var_globals);
    const GlobalsPtr &globals() const { return m_globals; }

    // Deletes the row of `id`.
    void Borrar();
    // Reads the row; without it the texts stay as they are. The function becomes the list's
    // element of the stored identifier, or unset.
    void Load(qint64 onlineres_id);
    // The positions of the columns of a CI_ONLINERESOURCE row, found once per statement.
    struct Columns {
        explicit Columns(const platform::Cursor &row);
        int id, linkage, applicationProfile, description, name, protocol, function;
    };
    // Takes the values of a CI_ONLINERESOURCE row (SELECT *) as Load does.
    void readRow(const platform::Cursor &row, const Columns &columns);
    void readRow(const platform::Cursor &row) { readRow(row, Columns(row)); }
    // Inserts the resource as a new row and answers its identifier; -1, writing nothing, when the
    // resource holds nothing.
    qint64 Gravar();
    // Inserts the resource when it has no row yet (answering what Gravar answers); otherwise
    // rewrites its row in place, a cleared field stored cleared, and answers 0. Throws when the
    // stored row is missing.
    qint64 Update();
    bool inUse() const;
    // A resource in use needs a linkage that gives an address (xml::linkAddress):
    // "RESPONSIBLEPARTY_2" on const_del_camp otherwise.
    bool Validar(bool isMsgBox, const QString &const_del_camp);
    // tagName / CI_OnlineResource with what is given; nothing when the linkage gives no address,
    // which the schemas require.
    void fillXMLElement(const platform::XmlElement &pare, const QString &tagName) const;

    bool setlinkage(const QString &str);
    bool setprotocol(const QString &str);
    bool setapplicationProfile(const QString &str);
    bool setname(const QString &str);
    bool setdescription(const QString &str);

    // A copy that shares nothing mutable, with the same globals object and identifier.
    std::shared_ptr<CI_OnlineResource> Clone() const;

    static constexpr const char *Table = "CI_ONLINERESOURCE";

private:
    GlobalsPtr m_globals;
};

using OnlineResourcePtr = std::shared_ptr<CI_OnlineResource>;

} // namespace kelmo
