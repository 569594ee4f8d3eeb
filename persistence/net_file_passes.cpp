// The roots pass and the contents pass of the net file, for saving and loading, and the whole
// files of roots.
#include "persistence/net_file_passes.h"

#include <boost/archive/archive_exception.hpp>
#include <boost/serialization/serialization.hpp>

#include <cstdint>

#include "net/records/element_records.h"
#include "persistence/archive_parts.h"
#include "persistence/container_serialization.h"
#include "persistence/net_archive.h"
#include "persistence/record_serialization.h"

namespace persistence {

namespace {

// --- list contents ---

// The contents of a list: for each item from the head along `next`, its `prev` link, then the
// contents of each element in use. A load checks every `prev` against the walk.
template <class Archive, class L, class ElementContents>
void list_contents(Archive& ar, L& list, ElementContents&& element_contents) {
    using item_type = linked_list::base_linked_list_item<typename L::segment_type>;
    item_type* previous = nullptr;
    for (item_type* item = list.head; item != nullptr; item = item->next) {
        link(ar, item->prev, link_role::reference_or_null);
        if constexpr (is_loading_v<Archive>) {
            net_iarchive::require(item->prev == previous,
                                  "an item's prev is not the item before it");
        }
        for (int32_t k = 0; k < item->segment.count; ++k) {
            element_contents(item->segment.elements[k]);
        }
        previous = item;
    }
}

template <class Archive, class L>
void list_contents(Archive& ar, L& list) {
    list_contents(ar, list, [](auto&) {});
}

// The contents of an association-cell pointer list: per item its `prev`, the slots in use as
// pointers to splitters of the association-cell array, and the segment's owning list as a
// pointer to the list with owner (which carries one extra object per list into the file).
template <class Archive, class S>
void pointer_list_contents(Archive& ar, ai::ptr_to_oper_assoc_cell_a<S, 1>& list) {
    using segment_type = typename ai::ptr_to_oper_assoc_cell_a<S, 1>::segment_type;
    using item_type = linked_list::base_linked_list_item<segment_type>;
    using with_owner = linked_list::segmented_linked_list_customsize__with_container_obj_ptr__base2<
        pipelines::assoc_pointer<S::pipeline>, pipelines::root_cell<S::pipeline>>;
    static_assert(std::is_base_of_v<with_owner, ai::ptr_to_oper_assoc_cell_a<S, 1>>);

    item_type* previous = nullptr;
    for (item_type* item = list.head; item != nullptr; item = item->next) {
        link(ar, item->prev, link_role::reference_or_null);
        segment_type& segment = item->segment;
        if constexpr (is_loading_v<Archive>) {
            net_iarchive::require(item->prev == previous,
                                  "an item's prev is not the item before it");
        }
        for (int32_t k = 0; k < segment.count; ++k) {
            link(ar, segment.elements[k].cell, link_role::reference_or_null);
        }
        if constexpr (is_loading_v<Archive>) {
            with_owner* holder = nullptr;
            link(ar, holder, link_role::new_or_reference);
            if (holder != nullptr) {
                net_iarchive::require(holder->count == list.count && holder->head == list.head &&
                                          holder->tail == list.tail,
                                      "an owning-list pointer names another list");
                ar.release_on_commit(holder);
            }
            // The segment belongs to the list that holds it, not to the copy the file carries.
            segment.set_container(&list);
        } else {
            auto* holder = static_cast<with_owner*>(segment.container);
            link(ar, holder, link_role::new_or_reference);
        }
        previous = item;
    }
}

// --- element contents ---

template <class Archive, class S>
void classifier_contents(Archive& ar, ai::output_classifier<S, 1>& classifier) {
    link(ar, classifier.target, link_role::reference_or_null);
}

template <class Archive, class L>
void classifier_list_contents(Archive& ar, L& list) {
    list_contents(ar, list, [&](auto& classifier) { classifier_contents(ar, classifier); });
}

template <class Archive>
void energy_contents(Archive& ar, ai::operant_input_energy_levels_struct& table) {
    list_contents(ar, table.levels, [&](ai::operant_input_energy_level_struct& level) {
        list_contents(ar, level.values);
    });
}

// The value ring, then the futureline list with each element's pointer list.
template <class Archive, class S>
void futureline_structure_contents(Archive& ar,
                                   ai::operants_delay_echoline_class<S, 1>& structure) {
    list_contents(ar, structure.ring);
    list_contents(ar, structure.futurelines, [&](auto& element) {
        pointer_list_contents(ar, element.fourth_predicted.assoc_cells);
    });
}

// The class ring, the four output lines, the operant output line and the four operant lines of an
// input classifier's echoline structure, with the contents of each operant line cell.
template <class Archive, class S, class OperantLineCell>
void echoline_structure_contents(Archive& ar, ai::operant_delay_echoline_class<S, 1>& structure,
                                 OperantLineCell&& operant_line_cell) {
    list_contents(ar, structure.ring);
    for (auto& line : structure.lines.output_lines.data) {
        list_contents(ar, line);
    }
    list_contents(ar, structure.lines.operant_output_line);
    for (auto& line : structure.lines.operant_lines.data) {
        list_contents(ar, line, operant_line_cell);
    }
}

template <class Archive>
void input_cell_contents(Archive& ar, pipelines::input_cell& cell) {
    echoline_structure_contents(ar, cell.input_classifier().echolines, [](auto&) {});
    energy_contents(ar, cell.energy_levels());
    futureline_structure_contents(ar, cell.echoline_container);
}

template <class Archive>
void output_cell_contents(Archive& ar, pipelines::output_cell& cell) {
    echoline_structure_contents(ar, cell.input_classifier.echolines, [&](auto& line_cell) {
        classifier_list_contents(ar, line_cell.splitter.operants_side.classifiers);
        classifier_list_contents(ar, line_cell.splitter.inputs_side.classifiers);
    });
    energy_contents(ar, cell.energy_levels);
}

template <class Archive>
void operant_cell_contents(Archive& ar, pipelines::operant_cell& cell) {
    futureline_structure_contents(ar, cell.echoline_container);
}

// --- the passes ---

template <class Archive>
void roots_pass(Archive& ar, ai::net_roots& roots) {
    serialize_prologue();
    link(ar, roots.inputs, link_role::new_or_null);
    link(ar, roots.outputs, link_role::new_or_null);
    link(ar, roots.assoc_cells, link_role::new_or_null);
    link(ar, roots.operants, link_role::new_or_null);
}

template <class Archive>
void contents_pass(Archive& ar, const ai::net_roots& roots) {
    list_contents(ar, *roots.inputs, [&](auto& cell) { input_cell_contents(ar, cell); });
    list_contents(ar, *roots.outputs, [&](auto& cell) { output_cell_contents(ar, cell); });
    constexpr int side = pipelines::assoc_cells_root::side;
    for (int a = 0; a < side; ++a) {
        for (int b = 0; b < side; ++b) {
            for (int c = 0; c < side; ++c) {
                for (int d = 0; d < side; ++d) {
                    for (int e = 0; e < side; ++e) {
                        auto& splitter = roots.assoc_cells->at(a, b, c, d, e);
                        classifier_list_contents(ar, splitter.operants_side.classifiers);
                        classifier_list_contents(ar, splitter.inputs_side.classifiers);
                    }
                }
            }
        }
    }
    list_contents(ar, *roots.operants, [&](auto& cell) { operant_cell_contents(ar, cell); });
}

}  // namespace

void save_net_roots(net_oarchive& ar, const ai::net_roots& roots) {
    ai::net_roots pointers = roots;
    roots_pass(ar, pointers);
}

void save_net_contents(net_oarchive& ar, const ai::net_roots& roots) {
    contents_pass(ar, roots);
}

void load_net_roots(net_iarchive& ar) {
    ai::net_roots& roots = ar.loaded_roots();
    roots_pass(ar, roots);
    net_iarchive::require(roots.inputs != nullptr && roots.outputs != nullptr &&
                              roots.assoc_cells != nullptr && roots.operants != nullptr,
                          "a root is missing");
}

void load_net_contents(net_iarchive& ar) {
    contents_pass(ar, ar.loaded_roots());
}

void write_net_archive(std::ostream& os, const ai::net_roots& roots) {
    net_file_writer file(os);
    save_net_roots(file.archive(), roots);
    save_net_contents(file.archive(), roots);
}

ai::net_roots read_net_archive(std::istream& is) {
    net_file_reader file(is);
    load_net_roots(file.archive());
    load_net_contents(file.archive());
    return file.commit();
}

}  // namespace persistence
