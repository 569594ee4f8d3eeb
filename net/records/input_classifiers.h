// The input classifier (`ai::input_classifier`) of every output cell (CS<3,5>, 4 prototypes) and
// of every input cell's inner input (CS<2,3>, 8 prototypes): the prototype bank against which
// the cell's value is classified, the class vector `class_mask` in which a classification marks
// the classes, and the echoline structure that remembers past class vectors.
//
// Constructed: the prototypes re-armed, the echoline structure's headers empty; the count, the
// class vector, the state word and the ring's write position zero bytes. Empty (`init`): the bank
// spread from 0 to 1, the echoline structure built; the class vector is written whole by every
// classification before anything reads it.
//
// Ownership: the classifier owns its echoline structure's items; `destroy` releases them. It
// cannot be copied. Thread safety: none of its own.
#pragma once

#include "net/records/classifiers.h"
#include "net/records/echoline_cells.h"
#include "net/records/echoline_structure.h"
#include "net/records/pipeline_levels.h"
#include "net/records/record_declarations.h"
#include "net/records/record_statistics.h"

namespace ai {

// The prototype bank.
template <class S>
struct input_classifier<S, 0>
    : som_classifier__PW<pipelines::input_classifier_bank_cs<S::pipeline>> {};

QUINDEL_DEFINE_STAGE_WRAPPER(input_classifier);

template <class S>
struct input_classifier<S, 1> : input_classifier__PW<S> {
    echoline_payload_t<S::pipeline> class_mask{};
    pipelines::echoline_structure<S::pipeline> echolines;

    // The spread prototypes, then the echoline structure; counts one echoline structure built.
    // REQUIRES: the structure owns no items. Throws std::bad_alloc when an item cannot be had.
    void init() {
        this->init_prototypes();
        echolines.init();
        pipelines::count(pipelines::statistics.echoline_structures_built);
    }

    // The end-of-step hook: the echoline structure's state word becomes 0. The prototypes, the
    // class vector and every ring and line cell stay.
    void advance_step() { echolines.advance(); }

    // Clears the echoline structure: its ring and the vectors of all its lines (see
    // echoline_structure.h); the prototypes and the class vector stay.
    void clear_echolines() { echolines.clear(); }

    // Releases the echoline structure's lists (counts one structure destroyed); the prototypes,
    // the class vector, the state word and the write position stay.
    void destroy() {
        pipelines::count(pipelines::statistics.echoline_structures_destroyed);
        echolines.release_lists();
    }
};

}  // namespace ai
