/*
 * Imports a text price list whose columns are described by a user-defined layout. Apri turns the
 * layout into Campo records, each with a position in the line, a format and a ready-made fallback
 * value, then checks the file and asks whether to replace or merge when the group already exists.
 * Leggi fetches one line into linea_, and the small readers testo, numero, intero and data cut
 * their field out of it or use the fallback. Because the fallbacks are prepared once in Apri,
 * Leggi does no layout lookups of its own.
 */
#include "importer/ImportaTXT.h"

#include <QFileInfo>

#include "core/util/Arrotondamenti.h"
#include "importer/UDMMolvrade.h"
#include "importer/UIdentificaListini.h"
#include "platform/FormatoItaliano.h"
#include "platform/Interazione.h"
#include "pricelist/data/StrutturaListino.h"

namespace orv {
namespace {
// Leggi replaces an update date before this day with today's; the day itself is kept.
const QDate kPrimaData(2010, 1, 1);
}

// The order of the choices is tied to the test of the answer in Apri: first button replaces,
// second merges, anything else cancels.
QString ImportaTXT::Domanda() {
  return QStringLiteral(
      "E' stato trovato un listino precedentemente importato con lo stesso nome.\r"
      "1) Yes - Sovrascrivi (consigliato)\r"
      "2) Ok  - Fondi (più lento)\r"
      "3) Abort - Annulla importazione");
}

// Gives nothing until Apri has taken the layout from the context.
std::optional<QByteArray> ImportaTXT::Configurazione() const {
  if (!t_) return std::nullopt;
  return t_->Salva();
}

bool ImportaTXT::Apri() {
  t_ = contesto_.tracciato;
  if (!t_ || t_->Tipo() != TipoTracciato::TXT) return Fallisci(QStringLiteral("Manca il tracciato del file di testo."));
  QString motivo;
  // An empty result means the name was refused, and motivo then holds the reason shown to the
  // user.
  gruppo_ = listino::NormalizzaGruppo(t_->Valore(QStringLiteral("GRUPPO")).trimmed(), &motivo);
  if (gruppo_.isEmpty()) return Fallisci(motivo);
  // The layout read once, not again for every line.
  const std::pair<CampoTesto, std::pair<const char*, int>> testi[] = {
      {Sigla, {"SIGLA", 5}},          {Codice, {"CODICE", 16}},          {Codice2, {"CODICE2", 50}},
      {Ean, {"EAN13", 13}},           {Descrizione, {"DESCRIZIONE", 100}}, {Um, {"UM", 3}},
      {CodFamsco, {"COD_FAMSCO", 18}}, {DesFamsco, {"DES_FAMSCO", 70}},   {CodFamstat, {"COD_FAMSTAT", 18}},
      {DesFamstat, {"DES_FAMSTAT", 70}}, {Produttore, {"PRODUTTORE", 70}}, {Valuta, {"VALUTA", 3}}};
  // The number beside each name is the greatest length kept in the row; it limits constants and
  // defaults as well as text cut from the line.
  for (const auto& [indice, nome] : testi)
    testi_[indice] = campoTesto(QString::fromLatin1(nome.first), nome.second);
  listino_ = campoNumero(QStringLiteral("PRZPUBBLICO"));
  nettoBase_ = campoNumero(QStringLiteral("NETTOBASE"));
  nettissimo_ = campoNumero(QStringLiteral("NETTISSIMO"));
  for (int i = 0; i < 5; ++i) {
    base_[size_t(i)] = campoNumero(QStringLiteral("BASE%1").arg(i + 1));
    extra_[size_t(i)] = campoNumero(QStringLiteral("EXTRA%1").arg(i + 1));
  }
  pezzi_ = campoIntero(QStringLiteral("NPEZZI"));
  dataAgg_ = campoData(QStringLiteral("DATAULTAGG"));
  if (listino::PrefissoGruppo(gruppo_) == QLatin1String(listino::PrefissoMetel))
    return Fallisci(QStringLiteral("Il gruppo %1 è riservato ai listini Metel.").arg(gruppo_));
  // Checked before any table is touched, and before the question.
  const QString& nf = contesto_.nomeFile;
  if (!QFileInfo(nf).isFile()) return Fallisci(QStringLiteral("File del listino non trovato."));
  file_ = nf;
  nome_ = QFileInfo(nf).fileName();
  testo_ = std::make_unique<LineeTesto>(file_);
  if (!testo_->isOpen()) return Fallisci(testo_->Errore());
  totale_ = LineeTesto::Conta(file_);

  sostituisce_ = true;
  // Asked only if the group's table exists; otherwise, or without a data module, the import goes
  // on as a replacement. It comes last so that nobody is asked about a file that cannot be read.
  if (contesto_.dm && contesto_.dm->EsisteTabella(TDMMolvrade::GetNomeTabella(gruppo_, QStringLiteral("0")), -1)) {
    Interazione& i = contesto_.interazione ? *contesto_.interazione : InterazioneAttiva();
    const int r = i.Messaggio(Domanda(), TMDomanda, QString::fromUtf8(Pulsanti));
    if (r == PrimoPulsante + 1) sostituisce_ = false;
    else if (r != PrimoPulsante) return Fallisci(QStringLiteral("Importazione annullata: il listino non è stato modificato."));
  }
  return true;
}

// The part common to all kinds of field. dallaRiga is true only when the layout gives a value that
// parses as a from-to range; otherwise the readers go straight to the fallback.
ImportaTXT::Campo ImportaTXT::campo(const QString& nome) const {
  Campo c;
  c.dove = TracciatoImportazione::EstraiDalAl(t_->Valore(nome));
  c.dallaRiga = !t_->Valore(nome).isEmpty() && c.dove.valido;
  c.formato = t_->Valore(TracciatoImportazione::FormatoDi(nome));
  return c;
}

// A quoted constant in the layout comes first, the field's default second. Both get the same
// upper-casing, cut and trim here, so testo can return them as they are for every line.
ImportaTXT::Campo ImportaTXT::campoTesto(const QString& nome, int lunghezza) const {
  Campo c = campo(nome);
  c.lunghezza = lunghezza;
  const QString s = t_->Valore(nome);
  if (s.contains(u'"')) c.testo = TracciatoImportazione::Interno(s).toUpper().left(lunghezza).trimmed();
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(nome));
  if (c.testo.isEmpty() && !p.isEmpty())
    c.testo = TracciatoImportazione::Interno(p).toUpper().left(lunghezza).trimmed();
  // Keeps the fallback an empty text rather than a null one.
  if (c.testo.isNull()) c.testo = QString(QLatin1String(""));
  return c;
}

// The default is tried only when the layout's own value gives no number. The lambda refers to c,
// so campo must already have set the format.
ImportaTXT::Campo ImportaTXT::campoNumero(const QString& nome) const {
  Campo c = campo(nome);
  const auto leggi = [&c](const QString& v) { return TracciatoImportazione::MioStrToFloat(v, c.formato); };
  c.numero = sostituto(nome, leggi);
  if (const QString p = t_->Valore(TracciatoImportazione::Predefinito(nome)); !c.numero && !p.isEmpty())
    c.numero = leggi(TracciatoImportazione::Interno(p));
  return c;
}

ImportaTXT::Campo ImportaTXT::campoIntero(const QString& nome) const {
  Campo c = campo(nome);
  c.intero = sostituto(nome, &TracciatoImportazione::Intero);
  if (const QString p = t_->Valore(TracciatoImportazione::Predefinito(nome)); !c.intero && !p.isEmpty())
    c.intero = TracciatoImportazione::Intero(TracciatoImportazione::Interno(p));
  return c;
}

ImportaTXT::Campo ImportaTXT::campoData(const QString& nome) const {
  Campo c = campo(nome);
  c.data = sostituto(nome, [&c](const QString& v) { return TracciatoImportazione::MioStrToData(v, c.formato); });
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(nome));
  // The word DATE as default, in any case, means the day of the import.
  if (!c.data && p.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) c.data = contesto_.oggi;
  else if (!c.data && !p.isEmpty()) c.data = leggiData(TracciatoImportazione::Interno(p));
  return c;
}

// Positions count from 1 while mid counts from 0. A field at 11 of length 5 takes indexes 10 to
// 14; a line of 12 characters gives the two that are there, one of 10 gives an empty text.
QString ImportaTXT::posizione(const Campo& c) const {
  if (!c.dallaRiga || c.dove.dal > linea_.size()) return {};
  return linea_.mid(c.dove.dal - 1, c.dove.lunghezza).trimmed();
}

// A line that ends before the field, or has only blanks there, gives the prepared fallback.
QString ImportaTXT::testo(const Campo& c) const {
  if (!c.dallaRiga || c.dove.dal > linea_.size()) return c.testo;
  const QStringView v = QStringView(linea_).mid(c.dove.dal - 1, c.dove.lunghezza).trimmed();
  if (v.isEmpty()) return c.testo;
  // ASCII upper-cased by hand, any other text by the full rules; cut to the column's size, and
  // only then can blanks be left at its end.
  QString t = campo::Testo(v);
  if (t.size() > c.lunghezza) t = t.left(c.lunghezza).trimmed();
  return t;
}

// Falls back when the text in the line cannot be read as a number, and to 0 when there is no
// fallback either. A 0 that is read properly is a value and stays 0.
double ImportaTXT::numero(const Campo& c) const {
  if (c.dallaRiga)
    if (const auto v = TracciatoImportazione::MioStrToFloat(posizione(c), c.formato)) return *v;
  return c.numero.value_or(0);
}

qint64 ImportaTXT::intero(const Campo& c) const {
  if (c.dallaRiga)
    if (const auto v = TracciatoImportazione::Intero(posizione(c))) return *v;
  return c.intero.value_or(0);
}

// The last resort is today's date, so the result is never missing.
QDate ImportaTXT::data(const Campo& c) const {
  if (c.dallaRiga)
    if (const auto v = TracciatoImportazione::MioStrToData(posizione(c), c.formato)) return *v;
  return c.data.value_or(contesto_.oggi);
}

LettoreListino::Esito ImportaTXT::Leggi(RigaListino& r) {
  static const TracciatoFisso senzaTracciato({}, 0);
  // The lines are cut by the user's layout, so an empty fixed one is passed. End of file and
  // skipped lines go back to the caller before linea_ is used.
  if (const Esito e = Prossima(linea_, senzaTracciato, 0); e != Esito::Riga) return e;
  const QString sigla = testo(testi_[Sigla]);
  const QString codice = testo(testi_[Codice]);
  // Both parts are needed since together they form the article's key; fallbacks count, so a
  // constant SIGLA in the layout is enough for a file without that column.
  if (sigla.isEmpty() || codice.isEmpty()) return Esito::Saltata;

  Predefinite(r);
  double l = numero(listino_), b = numero(nettoBase_), n = numero(nettissimo_);
  double sc[5], sce[5];
  for (size_t i = 0; i < 5; ++i) {
    sc[i] = numero(base_[i]);
    sce[i] = numero(extra_[i]);
  }
  const double s = ScontoComposto(sc[0], sc[1], sc[2], sc[3], sc[4], 0);
  const double e = ScontoComposto(sce[0], sce[1], sce[2], sce[3], sce[4], 0);
  // The combined discounts are constants here, so this call can change only the three prices. They
  // must be stored after it, not as read from the line.
  TracciatoImportazione::RegolePrezzi(l, b, n, s, e);
  const qint64 pezzi = intero(pezzi_);
  QDate d = data(dataAgg_);
  if (d < kPrimaData) d = contesto_.oggi;

  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = testo(testi_[Codice2]);
  r[col::EAN] = testo(testi_[Ean]);
  r[col::DESCRIZIONE] = testo(testi_[Descrizione]);
  r[col::UM] = testo(testi_[Um]);
  r[col::NPEZZI] = pezzi == 0 ? 1 : pezzi;
  r[col::PRZPUBBLICO] = l;
  // The two arrays run in step with sc and sce: index 0 goes to SC1 and SCE1, index 4 to SC5 and
  // SCE5. The single discounts are stored as read, the combined ones in SCACC and SCEACC.
  const col::Colonna base[] = {col::SC1, col::SC2, col::SC3, col::SC4, col::SC5};
  const col::Colonna extra[] = {col::SCE1, col::SCE2, col::SCE3, col::SCE4, col::SCE5};
  for (int i = 0; i < 5; ++i) {
    r[base[i]] = sc[i];
    r[extra[i]] = sce[i];
  }
  r[col::SCACC] = s;
  r[col::PRZNETTOBASE] = b;
  r[col::SCEACC] = e;
  r[col::PRZNETTISSIMO] = n;
  // The layout has a single date, already corrected above, and it serves for the update, change
  // and effective dates alike.
  r[col::ULTAGGIORNAMENTO] = d;
  r[col::DATAVAR] = d;
  r[col::DATADECOR] = d;
  r[col::COD_FAMSCO] = testo(testi_[CodFamsco]);
  r[col::FAMSCO] = testo(testi_[DesFamsco]);
  r[col::COD_FAMSTAT] = testo(testi_[CodFamstat]);
  r[col::FAMSTAT] = testo(testi_[DesFamstat]);
  r[col::PRODUTTORE] = testo(testi_[Produttore]);
  r[col::VALUTA] = testo(testi_[Valuta]);
  return Esito::Riga;
}

}  // namespace orv
