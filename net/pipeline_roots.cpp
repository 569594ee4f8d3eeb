// Building, releasing and sizing the net's four pipeline structures.
#include "net/pipeline_roots.h"

#include "net/records/counted_list_operations.h"

constinit pipelines::inputs_root* inputs_pipeline = nullptr;
constinit pipelines::outputs_root* outputs_pipeline = nullptr;
constinit pipelines::assoc_cells_root* assoc_cells_pipeline = nullptr;
constinit pipelines::operants_root* operants_pipeline = nullptr;

namespace ai {

namespace {

// A new list root, emptied and initialised (it holds no cell yet).
template <class Root>
void build_list_root(Root*& root) {
    if (root != nullptr) {
        return;
    }
    root = new Root();
    linked_list::init_counted(*root);
}

// Clears a list root with the cells' destroy hooks and deletes it. The counted clear leaves a
// kept empty tail in place; it is freed here, so that no item outlives its root.
template <class Root>
void free_list_root(Root*& root) {
    if (root == nullptr) {
        return;
    }
    linked_list::clear_counted(*root);
    root->pop_back(true, true);  // a list without cells: frees a kept empty tail, if any
    delete root;
    root = nullptr;
}

}  // namespace

void build_pipelines() {
    build_list_root(inputs_pipeline);
    build_list_root(outputs_pipeline);
    if (assoc_cells_pipeline == nullptr) {
        assoc_cells_pipeline = new pipelines::assoc_cells_root();
        type_array::init_splitter_lists(assoc_cells_pipeline->splitters);
    }
    build_list_root(operants_pipeline);
}

void free_pipelines() {
    free_list_root(inputs_pipeline);
    free_list_root(outputs_pipeline);
    if (assoc_cells_pipeline != nullptr) {
        type_array::free_splitter_lists(assoc_cells_pipeline->splitters);
        delete assoc_cells_pipeline;
        assoc_cells_pipeline = nullptr;
    }
    free_list_root(operants_pipeline);
}

void resize_input_cells(int32_t n) {
    linked_list::resize_indexed(*inputs_pipeline, n);
}

void resize_output_cells(int32_t n) {
    linked_list::resize_indexed(*outputs_pipeline, n);
}

void resize_operant_cells(int32_t n) {
    linked_list::resize_indexed(*operants_pipeline, n);
}

}  // namespace ai
