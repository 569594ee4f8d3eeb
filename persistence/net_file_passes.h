// The net file's archive and its two passes: the roots pass, which archives the four root
// pointers and with each root every list, item and element of the net; then the contents pass,
// which adds what points backwards or across the net: every item's `prev` link, every output
// classifier's `target`, every association-cell pointer and every pointer segment's owning list.
//
// A load runs the roots pass into the reader's own roots (net_iarchive::loaded_roots), checking
// every list and record as it completes, then the contents pass, checking every link against the
// net already loaded: an item's `prev` must be the item before it; a target must be a futureline
// element of the population its classifier predicts (the reader's class check sees to that); an
// owning-list pointer must carry the list whose segment holds it, after which the segment points
// at the list itself and the extra pointer-list object the file carries is released on commit.
// Only then may the caller commit the load (net_file_reader::commit) and install the roots.
//
// Every net file is written through a net_file_writer and read through a net_file_reader
// (persistence/net_archive.h): the net object's save and load (net/net_file.cpp), whose archive
// operations run the passes over the net's roots, and write_net_archive and read_net_archive,
// which run them over roots that the caller hands in or takes over. The writer and the reader own
// the archive and the thread's allocation hints for the one save or load.
//
// Thread safety: the passes take no lock; the callers hold the net's locks (the load the flexi
// lock, the save runs while no pass changes the net). The hints are the calling thread's.
#pragma once

#include <istream>
#include <ostream>

#include "net/records/net_roots.h"

namespace persistence {

// The archive pair of the net file (persistence/net_archive.h): the passes take them by
// reference, so that the callers of the whole-file functions below need not compile the archive
// library.
class net_oarchive;
class net_iarchive;

// The roots pass on save: the serialize prologue, then the four root pointers, each followed at
// once by its root in full. REQUIRES: all four roots exist.
void save_net_roots(net_oarchive& ar, const ai::net_roots& roots);
// The contents pass on save.
void save_net_contents(net_oarchive& ar, const ai::net_roots& roots);

// The roots pass on load, into ar.loaded_roots(). Throws on an archive error or a failed check.
void load_net_roots(net_iarchive& ar);
// The contents pass on load, over ar.loaded_roots(). Throws on an archive error or a failed
// check.
void load_net_contents(net_iarchive& ar);

// A whole net file of the roots: the header, the roots pass, the contents pass, through a
// net_file_writer. Throws the archive's error when the stream fails; what reached the stream by
// then is an incomplete file. REQUIRES: all four roots exist.
void write_net_archive(std::ostream& os, const ai::net_roots& roots);

// Reads a whole net file through a net_file_reader and hands its roots over to the caller, who
// then owns them (and releases them as the net releases its roots). Throws on a failed read or
// check, leaving nothing behind.
ai::net_roots read_net_archive(std::istream& is);

}  // namespace persistence
