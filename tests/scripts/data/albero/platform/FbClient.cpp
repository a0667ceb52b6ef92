// The one place for the client library's headers.
#include <ibase.h>
