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
const QDate kPrimaData(2010, 1, 1);
}

QString ImportaTXT::Domanda() {
  return QStringLiteral(
      "E' stato trovato un listino precedentemente importato con lo stesso nome.\r"
      "1) Yes - Sovrascrivi (consigliato)\r"
      "2) Ok  - Fondi (più lento)\r"
      "3) Abort - Annulla importazione");
}

std::optional<QByteArray> ImportaTXT::Configurazione() const {
  if (!t_) return std::nullopt;
  return t_->Salva();
}

bool ImportaTXT::Apri() {
  t_ = contesto_.tracciato;
  if (!t_ || t_->Tipo() != TipoTracciato::TXT) return Fallisci(QStringLiteral("Manca il tracciato del file di testo."));
  QString motivo;
  gruppo_ = listino::NormalizzaGruppo(t_->Valore(QStringLiteral("GRUPPO")).trimmed(), &motivo);
  if (gruppo_.isEmpty()) return Fallisci(motivo);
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
  if (contesto_.dm && contesto_.dm->EsisteTabella(TDMMolvrade::GetNomeTabella(gruppo_, QStringLiteral("0")), -1)) {
    Interazione& i = contesto_.interazione ? *contesto_.interazione : InterazioneAttiva();
    const int r = i.Messaggio(Domanda(), TMDomanda, QString::fromUtf8(Pulsanti));
    if (r == PrimoPulsante + 1) sostituisce_ = false;
    else if (r != PrimoPulsante) return Fallisci(QStringLiteral("Importazione annullata: il listino non è stato modificato."));
  }
  return true;
}

QString ImportaTXT::posizione(const QString& impostazione) const {
  const TracciatoImportazione::DalAl p = TracciatoImportazione::EstraiDalAl(impostazione);
  if (!p.valido || p.dal > linea_.size()) return {};
  return linea_.mid(p.dal - 1, p.lunghezza).trimmed();
}

QString ImportaTXT::testo(const QString& campo, int lunghezza) const {
  const QString s = t_->Valore(campo);
  QString v;
  if (!s.isEmpty()) {
    v = posizione(s);
    if (v.isEmpty() && s.contains(u'"')) v = TracciatoImportazione::Interno(s);
  }
  v = v.toUpper().left(lunghezza).trimmed();
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  if (v.isEmpty() && !p.isEmpty()) v = TracciatoImportazione::Interno(p).toUpper().left(lunghezza).trimmed();
  return v.isNull() ? QString(QLatin1String("")) : v;
}

double ImportaTXT::numero(const QString& campo) const {
  const QString formato = t_->Valore(TracciatoImportazione::FormatoDi(campo));
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  std::optional<double> predefinito;
  if (!p.isEmpty()) predefinito = TracciatoImportazione::MioStrToFloat(TracciatoImportazione::Interno(p), formato);
  const QString s = t_->Valore(campo);
  std::optional<double> v;
  if (!s.isEmpty()) {
    if (TracciatoImportazione::EstraiDalAl(s).valido) v = TracciatoImportazione::MioStrToFloat(posizione(s), formato);
    if (!v && s.contains(u'"')) v = TracciatoImportazione::MioStrToFloat(TracciatoImportazione::Interno(s), formato);
    if (!v) v = TracciatoImportazione::MioStrToFloat(s, formato);
  }
  return v ? *v : predefinito.value_or(0);
}

qint64 ImportaTXT::intero(const QString& campo) const {
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  std::optional<qint64> predefinito;
  if (!p.isEmpty()) predefinito = TracciatoImportazione::Intero(TracciatoImportazione::Interno(p));
  const QString s = t_->Valore(campo);
  std::optional<qint64> v;
  if (!s.isEmpty()) {
    if (TracciatoImportazione::EstraiDalAl(s).valido) v = TracciatoImportazione::Intero(posizione(s));
    if (!v && s.contains(u'"')) v = TracciatoImportazione::Intero(TracciatoImportazione::Interno(s));
    if (!v) v = TracciatoImportazione::Intero(s);
  }
  return v ? *v : predefinito.value_or(0);
}

QDate ImportaTXT::data(const QString& campo) const {
  const QString formato = t_->Valore(TracciatoImportazione::FormatoDi(campo));
  const QString p = t_->Valore(TracciatoImportazione::Predefinito(campo));
  std::optional<QDate> predefinito;
  if (p.compare(QLatin1String("DATE"), Qt::CaseInsensitive) == 0) predefinito = contesto_.oggi;
  else if (!p.isEmpty()) predefinito = leggiData(TracciatoImportazione::Interno(p));
  const QString s = t_->Valore(campo);
  std::optional<QDate> v;
  if (!s.isEmpty()) {
    if (TracciatoImportazione::EstraiDalAl(s).valido) v = TracciatoImportazione::MioStrToData(posizione(s), formato);
    if (!v && s.contains(u'"')) v = TracciatoImportazione::MioStrToData(TracciatoImportazione::Interno(s), formato);
    if (!v) v = TracciatoImportazione::MioStrToData(s, formato);
  }
  return v ? *v : predefinito.value_or(contesto_.oggi);
}

LettoreListino::Esito ImportaTXT::Leggi(RigaListino& r) {
  static const TracciatoFisso senzaTracciato({}, 0);
  if (const Esito e = Prossima(linea_, senzaTracciato, 0); e != Esito::Riga) return e;
  const QString sigla = testo(QStringLiteral("SIGLA"), 5);
  const QString codice = testo(QStringLiteral("CODICE"), 16);
  if (sigla.isEmpty() || codice.isEmpty()) return Esito::Saltata;

  Predefinite(r);
  double l = numero(QStringLiteral("PRZPUBBLICO")), b = numero(QStringLiteral("NETTOBASE")),
         n = numero(QStringLiteral("NETTISSIMO"));
  double sc[5], sce[5];
  for (int i = 0; i < 5; ++i) {
    sc[i] = numero(QStringLiteral("BASE%1").arg(i + 1));
    sce[i] = numero(QStringLiteral("EXTRA%1").arg(i + 1));
  }
  const double s = ScontoComposto(sc[0], sc[1], sc[2], sc[3], sc[4], 0);
  const double e = ScontoComposto(sce[0], sce[1], sce[2], sce[3], sce[4], 0);
  TracciatoImportazione::RegolePrezzi(l, b, n, s, e);
  const qint64 pezzi = intero(QStringLiteral("NPEZZI"));
  QDate d = data(QStringLiteral("DATAULTAGG"));
  if (d < kPrimaData) d = contesto_.oggi;

  r[col::SIGLACODICE] = sigla + codice;
  r[col::SIGLA] = sigla;
  r[col::CODICE] = codice;
  r[col::CODICE2] = testo(QStringLiteral("CODICE2"), 50);
  r[col::EAN] = testo(QStringLiteral("EAN13"), 13);
  r[col::DESCRIZIONE] = testo(QStringLiteral("DESCRIZIONE"), 100);
  r[col::UM] = testo(QStringLiteral("UM"), 3);
  r[col::NPEZZI] = pezzi == 0 ? 1 : pezzi;
  r[col::PRZPUBBLICO] = l;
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
  r[col::ULTAGGIORNAMENTO] = d;
  r[col::DATAVAR] = d;
  r[col::DATADECOR] = d;
  r[col::COD_FAMSCO] = testo(QStringLiteral("COD_FAMSCO"), 18);
  r[col::FAMSCO] = testo(QStringLiteral("DES_FAMSCO"), 70);
  r[col::COD_FAMSTAT] = testo(QStringLiteral("COD_FAMSTAT"), 18);
  r[col::FAMSTAT] = testo(QStringLiteral("DES_FAMSTAT"), 70);
  r[col::PRODUTTORE] = testo(QStringLiteral("PRODUTTORE"), 70);
  r[col::VALUTA] = testo(QStringLiteral("VALUTA"), 3);
  return Esito::Riga;
}

}  // namespace orv
