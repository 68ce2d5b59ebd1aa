#pragma once

#include <QList>
#include <QString>

#include "library/session_meta.h"

class Speech;

// The state the AI keeps of a topic, as a user who analyses with it has one: a summary, areas,
// people, commitments (a third of them kept), decisions, costs, contradictions and open
// questions, each citing items of the topic, and new items queued for the next update.
namespace GeneratedStates {

// Writes the state of the topic `projectId` and its queue, as long as `weight` says (1 for the
// largest topic), citing `items` (the topic's, newest first).
void write(
    const QString& projectId, double weight, const QList<SessionMeta>& items, Speech& speech);

// Writes a proposal for the topic's next state, waiting for the user's review.
void propose(const QString& projectId, const QList<SessionMeta>& items, Speech& speech);

} // namespace GeneratedStates
