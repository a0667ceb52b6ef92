// The options of derived documents and merging, kept per use in ConfigurazioniLocali.txt.
#include "documents/card/OpzioniDerivati.h"

#include <QDir>

#include "core/datamodule/TDM_RK.h"
#include "platform/FormatoItaliano.h"
#include "platform/IniFile.h"
#include "platform/dataset/QueryDataSet.h"

namespace orv {

namespace {

// Descriptions and codes of a code table's records that are not deleted, in that order.
void Elenco(TDM_RK& dm, const QString& sql, const char* descrizione, QStringList& descrizioni,
            QStringList& codici) {
  // Both lists are appended in the same pass, so index i of one names the same record as index i
  // of the other; tipoDoc and causale rely on this.
  QueryDataSet q(dm.Connessione);
  q.SetSQL(sql);
  // A query that does not open leaves the lists as they were passed in, empty for the
  // constructor's two calls.
  if (!q.Open()) return;
  for (bool r = q.First(); r; r = q.Next()) {
    descrizioni << q.Value(QLatin1String(descrizione)).toString().trimmed();
    codici << q.Value("CODICE").toString().trimmed();
  }
}

// Indexed by Pagina, so the order must follow that enum. The words are part of the keys in the
// settings file: a changed word orphans the stored choices.
const char* const kPagine[] = {"Articoli", "Mano", "Auto", "Gen"};

// Pairs a settings key with its flag, so that Ripristina and Memorizza walk one table and cannot
// disagree on a name.
struct Spunta {
  const char* nome;
  bool OpzioniDerivati::*campo;
};
constexpr Spunta kSpunte[] = {
    {"CBAccorpaPerCliente", &OpzioniDerivati::AccorpaPerCliente},
    {"CBAccorpaVoci", &OpzioniDerivati::AccorpaVoci},
    {"CBImpostaData", &OpzioniDerivati::ImpostaData},
    {"CBImpostaData2", &OpzioniDerivati::ImpostaData2},
    {"CBImpostaData3", &OpzioniDerivati::ImpostaData3},
    {"CBIncludi", &OpzioniDerivati::Includi},
    {"CBSoloRiepilogo", &OpzioniDerivati::SoloRiepilogo},
    {"CBMantieniCausale", &OpzioniDerivati::MantieniCausale},
    {"CBAccorpaCommesseDiverse", &OpzioniDerivati::AccorpaCommesseDiverse},
    {"CBAccorpaCondizioniDiverse", &OpzioniDerivati::AccorpaCondizioniDiverse},
};

}  // namespace

OpzioniDerivati::OpzioniDerivati(TDM_RK& dm) : DataDocs(QDate::currentDate()) {
  // Voci(1) is 5, so 4 is the last item of that group; the other groups start at item 0.
  righe[Generiche][1] = 4;
  const QString cartella = dm.Cartella_Temporanea_Locale + "/Configurazioni";
  QDir().mkpath(cartella);
  file_conf = cartella + "/ConfigurazioniLocali.txt";
  Elenco(dm,
         QStringLiteral("Select * from TIPODOCEM  where ((CANCELLATO<>'S') or (CANCELLATO is "
                        "null)) order by FLAG_SYS, DESCRIZIONE"),
         "DESCRIZIONE", doc1, doc2);
  Elenco(dm,
         QStringLiteral("Select * from CAUSDOCEM  where ((CANCELLATO<>'S') or (CANCELLATO is "
                        "null)) order by DESCR"),
         "DESCR", caus1, caus2);
}

// Page 3 and group 1 give "GBGen_1". The page is not checked and must be 0 to 3.
QString OpzioniDerivati::NomeGruppo(int pagina, int gruppo) {
  return QStringLiteral("GB%1_%2").arg(QLatin1String(kPagine[pagina])).arg(gruppo);
}

void OpzioniDerivati::Mostra() {
  // The defaults give "ACCO_MISTO_to_FAT". The name must be set before Ripristina, which reads
  // that section, and the caller's type comes last so that it wins over the stored one.
  sezione_conf = operazione + "_" + doc_orig + "_to_" + doc_dest;
  Ripristina();
  SetTipoDocCausaleDoc(doc_dest, causale_dest);
}

void OpzioniDerivati::Ripristina() {
  IniFile f(file_conf);
  if (!f.carica() || !f.haSezione(sezione_conf)) return;
  // A stored index outside its list (a file edited by hand, a type deleted since) is left
  // at the current choice.
  const auto indice = [&](const QString& chiave, int& valore, int voci) {
    // An absent key reads as empty text, which toInt rejects, so it too keeps the current choice.
    bool ok = false;
    const int v = f.valore(sezione_conf, chiave, QString()).toInt(&ok);
    if (ok && v >= 0 && v < voci) valore = v;
  };
  indice(QStringLiteral("cxTipoDoc"), tipoDoc, doc2.size());
  indice(QStringLiteral("cxCausale"), causale, caus2.size());
  indice(QStringLiteral("RGMovimento"), movimento, 3);
  for (int p = 0; p < 4; ++p)
    for (int g = 0; g < 4; ++g) indice(NomeGruppo(p, g), righe[p][g], Voci(g));
  // A missing key keeps the flag's default; a present one is true only when its text is "1".
  for (const Spunta& s : kSpunte)
    if (const auto v = f.valore(sezione_conf, QLatin1String(s.nome)))
      this->*s.campo = v->trimmed() == QLatin1String("1");
  if (const auto d = leggiData(f.valore(sezione_conf, QStringLiteral("DataDocs"), QString())))
    DataDocs = *d;
}

// The two codes are looked up independently: with a known type and an unknown causal, the type is
// selected and the result is still false.
bool OpzioniDerivati::SetTipoDocCausaleDoc(const QString& tipodoc, const QString& codice) {
  bool trovati = true;
  if (!tipodoc.isEmpty()) {
    const int i = doc2.indexOf(tipodoc.trimmed());
    if (i >= 0) tipoDoc = i;
    trovati = i >= 0;
  }
  if (!codice.isEmpty()) {
    const int i = caus2.indexOf(codice.trimmed());
    if (i >= 0) causale = i;
    trovati = trovati && i >= 0;
  }
  return trovati;
}

// Unticking gives nothing back: Includi stays true and AccorpaVoci false until they are changed
// again.
void OpzioniDerivati::ImpostaSoloRiepilogo(bool v) {
  SoloRiepilogo = v;
  if (v) {
    Includi = true;
    AccorpaVoci = false;
  }
}

bool OpzioniDerivati::Memorizza() const {
  IniFile f(file_conf);
  // Loaded first so that the sections of other operations are still there when the file is
  // written. The result is ignored because the file does not exist at first use.
  f.carica();
  // Without a previous Mostra the section has no name yet, so it is built by the same rule.
  const QString s = sezione_conf.isEmpty() ? operazione + "_" + doc_orig + "_to_" + doc_dest
                                           : sezione_conf;
  f.impostaValore(s, QStringLiteral("cxTipoDoc"), QString::number(tipoDoc));
  f.impostaValore(s, QStringLiteral("cxCausale"), QString::number(causale));
  f.impostaValore(s, QStringLiteral("RGMovimento"), QString::number(movimento));
  for (int p = 0; p < 4; ++p)
    for (int g = 0; g < 4; ++g) f.impostaValore(s, NomeGruppo(p, g), QString::number(righe[p][g]));
  for (const Spunta& k : kSpunte)
    f.impostaValore(s, QLatin1String(k.nome), this->*k.campo ? QStringLiteral("1") : QStringLiteral("0"));
  f.impostaValore(s, QStringLiteral("DataDocs"), formatoData(DataDocs));
  return f.salva();
}

}  // namespace orv
