// Coding 100: the invoices the e-invoicing service received for the firm in the period, listed
// through the bridge, one document each without rows.
#include "core/bindings/LetturaXML.h"
#include "core/datamodule/TDM_RK.h"
#include "einvoice/LettoriComuni.h"
#include "einvoice/ScambioSDI.h"
#include "platform/FormatoItaliano.h"

namespace orv {
namespace {

class ListaFattureRicevute : public LettoreDocumenti {
 public:
  void Leggi(const ContestoLettura& c, ElencoLetto& elenco) override {
    if (!c.dm) return;
    QString url, utente, password, errore;
    // A password that cannot be read lists nothing: the bridge would be asked with a wrong one.
    if (!ScambioSDI(*c.dm).CredenzialiServizio(url, utente, password, errore)) return;
    const QString risposta =
        c.dm->Lancia_DLL_FE(QString(), QStringLiteral("FTPAREADLISTPASSIVEDOCUMENTS"),
                            QVariantList{url, utente, password, c.dal, c.al})
            .toString();
    if (risposta.contains(QLatin1String("<array_lista></array_lista>"))) return;
    const QString percorso = QStringLiteral("risposta|array_lista|lista");
    const QStringList nomi = {"seriale",     "tipo_documento",   "numero_fattura",
                              "data_fattura", "mittente",        "totale_documento",
                              "data_sdi",    "identificativo_sdi", "nome_file"};
    QList<QStringList> valori;
    for (const QString& nome : nomi) {
      QStringList v;
      XMLCampoToStringList(risposta, percorso, nome, v);
      valori << v;
    }
    const qsizetype n = valori.first().size();
    for (const QStringList& v : valori)
      if (v.size() != n) return;  // not one entry per invoice: no list
    for (qsizetype i = 0; i < n; ++i) {
      DocumentoLetto d;
      d.chiave = valori[0][i];
      d.tipo = TipoDocumentoRicevuto(valori[1][i]);
      d.numerazione = valori[2][i];
      d.data = leggiData(valori[3][i]).value_or(QDate(1999, 1, 1));
      d.causale = valori[4][i];
      // Points become commas before the Italian reading: "4.567,50" is then no number, 0.
      d.ivato = leggiNumeroRegionale(QString(valori[5][i]).replace(u'.', u',')).value_or(0);
      d.rifordine = d.dataSdi = valori[6][i];
      d.identSdi = valori[7][i];
      d.nomeFileSdi = valori[8][i];
      elenco.Documento(d);
    }
  }
};

}  // namespace

std::unique_ptr<LettoreDocumenti> LettoreFattureRicevute() {
  return std::make_unique<ListaFattureRicevute>();
}

}  // namespace orv
