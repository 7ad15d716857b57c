#include "librvd/ClientSocket.h"

void ClientSocket::Close() {}
