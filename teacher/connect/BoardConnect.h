#pragma once
// The teacher PC's side of the connect handshake: the IPv4 addresses its presence files
// announce (from the adapter list, replaceable by tests) and the boxes it shows.
#include <string>
#include <vector>

struct AdapterAddresses {
  // 0: the list could not be sized or no memory; 1: it could not be read; 2: read.
  int status = 0;
  std::vector<std::string> addresses;  // numeric host texts, DNS-eligible, not transient
};
using AdapterListFn = AdapterAddresses (*)();
extern AdapterListFn g_adapterList;
AdapterAddresses ReadAdapterAddresses();

// The version message of a "bad" reply (the table of the handshake).
const char* BadReplyMessage(const std::string& reply);
