// The events file: an event list kept as an XML document.
//
// The root `EVENTS` (version 1) holds one element per event, named by its class, in list order;
// in group mode it holds `EVENTS` groups with an `id`, each holding event elements. Targets are
// named by substation and object name (or node id), never by pointer, and are bound again in the
// network that is open when the file is read.
//
// The file is outside input: nothing in it reaches an assertion. Every entry the reader cannot
// bind or accept (unknown substation, node, line, switch or device, a switch event with no phase,
// a curve without points, a number that is not finite) is left out and reported through
// notificamsg (code 0, kind "EVENTS", no object) with its names. The writer leaves out, and
// reports the same way, every event whose target it cannot name.
#ifndef IO_IOXML_IOEVENT_H
#define IO_IOXML_IOEVENT_H

#include <pugixml.hpp>

class EVENTS;
class SEE;

// Reads the file into *lista, which keeps the events it held. 0 read; -9 no path, list or
// network; -1 file not found; -2 read error; -3 out of memory; -4 root `version` not 1 (absent
// counts as 1); -10 content not read (readevents false); any other XML error its byte offset,
// at least 1. Nothing is added for the XML and version errors.
int loadevents(const char *path, EVENTS **lista, SEE *rede, const char *grupo);
// Reads an `EVENTS` element of the caller's document. Plain mode (no group id, or an empty one)
// reads the event children and passes over anything else; group mode reads every group of that
// id and fails on a child that is not a group, or when no group matched.
bool readevents(pugi::xml_node elem, EVENTS **lista, SEE *rede, const char *grupo);
// Writes the list as a new events file (tab indented, no declaration). False, touching no file,
// when writeevents fails; false when the file cannot be written.
bool saveevents(const char *path, EVENTS *lista, SEE *rede, const char *grupo);
// Appends the list's events to an `EVENTS` element of the caller's document; in group mode into
// the first group of that id, emptied first, or a new one. The network must be given but is not
// consulted.
bool writeevents(pugi::xml_node elem, EVENTS *lista, SEE *rede, const char *grupo);

#endif
