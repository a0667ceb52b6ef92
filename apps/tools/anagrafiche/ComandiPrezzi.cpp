#include "apps/tools/anagrafiche/ComandiPrezzi.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <functional>

#include "apps/tools/strumento/Json.h"
#include "apps/tools/strumento/Strumento.h"
#include "core/datamodule/TDM_RK.h"
#include "masterdata/prices/Sconti.h"

namespace orv::strumento {

const QStringList kChiaviSconti = {"catmerc", "famsco", "utente", "azioni", "risposte", "dialoghi"};

namespace {

// Each action one key; `valida` says whether its value suits it. The message of the first
// wrong one.
bool AzioniValide(const QJsonObject& r, const std::function<bool(const QString&, const QJsonValue&)>& valida,
                  QString& motivo) {
  for (const QJsonValue& v : r.value("azioni").toArray()) {
    const QString nome = v.toObject().size() == 1 ? v.toObject().begin().key() : QString();
    if (nome.isEmpty() || !valida(nome, v.toObject().begin().value())) {
      motivo = "azione non valida: " +
               QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
      return false;
    }
  }
  return true;
}

// Runs every action in order; `esiti` gets what each answered.
void Esegui(const QJsonObject& r, QJsonObject& u,
            const std::function<bool(const QString&, const QJsonValue&)>& esegui) {
  QJsonArray esiti;
  for (const QJsonValue& v : r.value("azioni").toArray())
    esiti << esegui(v.toObject().begin().key(), v.toObject().begin().value());
  u.insert("esiti", esiti);
}

}  // namespace

int ComandoSconti(TDM_RK& dm, const QJsonObject& r, QJsonObject& u, QString& motivo) {
  const auto valida = [](const QString& n, const QJsonValue& a) {
    if (n == "inserisci") return a.isObject();
    if (n == "seleziona_per") return a.isArray() && a.toArray().size() == 2 && a[0].isString();
    if (n == "imposta_sconto") return a.toInt() >= 1 && a.toInt() <= 3;
    return QStringList{"sblocca", "elimina_selezionati", "salva", "annulla", "aggiorna"}.contains(n);
  };
  if (!AzioniValide(r, valida, motivo)) return ArgomentiErrati;
  Sconti s(dm);
  s.InitFrame(r.value("catmerc").toString(), r.value("famsco").toString());
  Esegui(r, u, [&s](const QString& n, const QJsonValue& a) {
    if (n == "sblocca") return s.BloccaSblocca();
    if (n == "inserisci") return s.Inserisci() && s.ImpostaCampi(a.toObject().toVariantMap());
    if (n == "seleziona_per") {
      s.SelezionaRigaXCampo(a[0].toString(), a[1].toVariant());
      return s.Selezionati() > 0;
    }
    if (n == "elimina_selezionati") return s.EliminaSelezionati();
    if (n == "imposta_sconto") return s.ImpostaSconto(a.toInt());
    if (n == "salva") return s.BSalvaClick();
    if (n == "annulla") {
      s.BAnnullaClick();
      return true;
    }
    return s.Ricarica();
  });
  u.insert("righe", RigheJson(s.TMemSconti()));
  u.insert("modificato", s.Modificato);
  u.insert("modificabile", s.Sbloccato());
  return Fatto;
}

}  // namespace orv::strumento
