#pragma once
// Users' passwords are kept as salted PBKDF2 hashes that fit the 50 characters of the users
// table: "$p1$" + 16 characters of salt + 30 of hash (base64).
#include <QString>

namespace orv {

QString hashPassword(const QString& password);

// True when `password` matches `memorizzata`. A value that is not one of our hashes is an old
// clear password: it matches when equal, and `inChiaro` tells the caller to store it hashed.
bool verificaPassword(const QString& password, const QString& memorizzata,
                      bool* inChiaro = nullptr);

bool eHashPassword(const QString& memorizzata);

}  // namespace orv
