/*
 * Holds one row of a Firebird database in an open transaction, so that another copy of the program
 * updating the same row fails until that transaction ends. acquisisci repeats prova, which
 * attaches through collega when needed, and rilascia ends the transaction. The attachment outlives
 * the release and is closed by the destructor.
 */
#include "schema/BloccoAdeguamento.h"

#include <ibase.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <vector>

namespace orv {

static_assert(sizeof(isc_db_handle) == sizeof(unsigned int));

namespace {

QString testoStato(const ISC_STATUS* st) {
  QString testo;
  char buf[512];
  const ISC_STATUS* p = st;
  // Each call advances p to the next message of the status vector and returns 0 when none is left.
  while (fb_interpret(buf, sizeof buf, &p)) {
    if (!testo.isEmpty()) testo += ' ';
    testo += QString::fromUtf8(buf);
  }
  return testo;
}

}  // namespace

BloccoAdeguamento::BloccoAdeguamento(QString nomeDatabase, QString utente, QString password)
    : nome_(std::move(nomeDatabase)), utente_(std::move(utente)), password_(std::move(password)) {}

BloccoAdeguamento::~BloccoAdeguamento() {
  // The transaction ends first, because Firebird refuses to detach while one is active.
  rilascia();
  if (db_) {
    ISC_STATUS_ARRAY st;
    isc_detach_database(st, &db_);
  }
}

bool BloccoAdeguamento::collega() {
  if (db_) return true;
  std::vector<char> dpb{isc_dpb_version1};
  auto aggiungi = [&dpb](char tag, const QByteArray& v) {
    dpb.push_back(tag);
    dpb.push_back(static_cast<char>(v.size()));
    dpb.insert(dpb.end(), v.begin(), v.end());
  };
  aggiungi(isc_dpb_user_name, utente_.toUtf8());
  aggiungi(isc_dpb_password, password_.toUtf8());
  aggiungi(isc_dpb_lc_ctype, "UTF8");
  const QByteArray n = nome_.toUtf8();
  ISC_STATUS_ARRAY st;
  if (isc_attach_database(st, static_cast<short>(n.size()), n.constData(), &db_,
                          static_cast<short>(dpb.size()), dpb.data())) {
    errore_ = testoStato(st);
    // A zero handle tells acquisisci that the attachment itself failed.
    db_ = 0;
    return false;
  }
  return true;
}

bool BloccoAdeguamento::prova() {
  if (tr_) return true;
  if (!collega()) return false;
  // No wait: a row held by another copy fails at once, and we retry on our own schedule.
  static const char tpb[] = {isc_tpb_version3, isc_tpb_write, isc_tpb_read_committed,
                             isc_tpb_rec_version, isc_tpb_nowait};
  ISC_STATUS_ARRAY st;
  if (isc_start_transaction(st, &tr_, 1, &db_, static_cast<unsigned short>(sizeof tpb), tpb)) {
    errore_ = testoStato(st);
    tr_ = 0;
    return false;
  }
  // Whether it inserts or updates, the statement leaves an uncommitted record version, and that
  // version is the hold.
  const QByteArray sql = QByteArray("UPDATE OR INSERT INTO ") + TabellaBlocco + " (" + CampoBlocco +
                         ") VALUES ('ADEGUAMENTO') MATCHING (" + CampoBlocco + ")";
  if (isc_dsql_execute_immediate(st, &db_, &tr_, 0, sql.constData(), SQL_DIALECT_V6, nullptr)) {
    errore_ = testoStato(st);
    ISC_STATUS_ARRAY st2;
    isc_rollback_transaction(st2, &tr_);
    tr_ = 0;
    return false;
  }
  return true;
}

bool BloccoAdeguamento::acquisisci(int attesaMs) {
  QDeadlineTimer scadenza(attesaMs);
  while (!prova()) {
    // A failed attachment ends the wait at once, while other failures are retried. The deadline is
    // checked after a try, so an attesaMs of 0 still makes one attempt.
    if (!db_ || scadenza.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QThread::msleep(100);
  }
  return true;
}

void BloccoAdeguamento::rilascia() {
  if (!tr_) return;
  ISC_STATUS_ARRAY st;
  // Rolled back: the row itself carries nothing, only the hold mattered.
  isc_rollback_transaction(st, &tr_);
  tr_ = 0;
}

}  // namespace orv
