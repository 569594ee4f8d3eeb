// The compiled-in settings of the cell algorithms: global constants of the build that nothing
// changes while the net runs. The algorithms are written for exactly these values; where one of
// them tests a setting, the branch for the other value is kept so that the rule reads whole.
//
// (The two classification thresholds that the input classifiers' prototype banks bind by address,
// insightful_net__activate_all_output_classes_above_abs_val = 0.25 and
// insightful_net__activate_all_input_classes_above_abs_val = FLT_MAX, live with the records in
// net/records/pipeline_composition.h.)
#pragma once

// The learning rate r with which a prototype follows its correction.
inline constexpr float som_learning_rate = 0.8f;

// The rate at which an output classifier's activation weights follow its activations.
inline constexpr float som_weights_rate = 0.5f;

// The second prototype bank of an output classifier learns and predicts, and the activation
// weights move (false: only the first bank speaks, and the second prototype value is empty).
inline constexpr bool use_second_som = true;

// Corrections are taken from the residual of the step's accumulated prediction.
inline constexpr bool som_learn_residual = true;

// The first bank takes the exact residual correction, its own contribution added back.
inline constexpr bool som_learn_exact = true;

// The classify steps of the annealer's evaluation passes classify the cells' trial values.
inline constexpr bool classify_trial_values = true;

// The line pass lets the elements of an output line predict with the first element's class
// vector (false: each element with its own).
inline constexpr bool assoc_first_output_element = false;
