// Conversion of the ANAFAS records into a new network case (ANAFAS::converte).
//
// One company and one area per area number; one substation per group of buses that transformers,
// series capacitors and cables tie together (the groups are merged as the circuits are met), one
// busbar section per bus; one device per circuit, then the couplings between lines and the shunts
// at line ends. Every device gets its model from the model factory with its parameters from the
// records, stored in its attribute data under the importer's tags (the static model as the default
// set); devices that are off get open breakers. The conversion logs a summary of what it built.
//
// Units: the reader already gave every impedance and power in per unit of `MVAbase`, so the
// nominal powers and the generators' base are `MVAbase`, which the conversion leaves as it is.
//
// Errors: a model the factory cannot give (2), a conflict of transformer phase shifts (300), a
// device the network refuses (the network's own message after the card's line) and a broken
// internal invariant all log the stop line and throw EXCEPTION; the partly built system is the
// caller's to discard.
#ifndef IO_IMPORT_ANAFASCONV_H
#define IO_IMPORT_ANAFASCONV_H

#include <string>

// The value the models read as an open impedance (an ungrounded neutral, an absent branch).
constexpr double ANAFASABERTO = 999999999.0;

// Winding connection code of the transformer model: 2 delta, 0 grounded wye ("YN"), 1 wye.
int codigoconexao(const std::string &conexao);

#endif
