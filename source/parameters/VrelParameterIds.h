/*
 * Defines the text id of each host parameter as a compile-time constant, so the schema, the preset
 * tables and every id comparison use the same string. There are global controls, six band blocks
 * of ten ids each, then the band enables and crossover points. findVrelParameter matches ids by
 * exact text, so a changed constant is no longer found rather than landing on another row. The
 * declaration order matches kSchema, but only kSchema fixes row indices.
 */
#pragma once

#include <string_view>

// Host parameter ids. The text of each constant is the id itself; ids are saved in host
// projects and state texts, so they never change.
namespace tarvesh::dunmeresaucebuscomp::param_ids
{
// Each global id is one schema row; FactoryPresetValueTable positions follow those row indices,
// not this text.
inline constexpr std::string_view bypass = "vrel.bypass";
inline constexpr std::string_view inputTrimDb = "vrel.input_trim_db";
inline constexpr std::string_view outputTrimDb = "vrel.output_trim_db";
// Threshold, ratio, attack and release, together with the stereo link and the mid and side
// offsets, make up the list for which classifyVrelParameter returns 2. A preset recall copies
// threshold, ratio, attack, release and makeup into every band.
inline constexpr std::string_view thresholdDbfs = "vrel.threshold_dbfs";
// Ratio, attack and release are choice rows from 0 to 6 that hold VrelRatioCode, VrelAttackCode
// and VrelReleaseCode values. Their defaults 3, 5 and 6 are 4:1, 30 ms and Auto.
inline constexpr std::string_view ratio = "vrel.ratio";
inline constexpr std::string_view attack = "vrel.attack";
inline constexpr std::string_view release = "vrel.release";
// Knee, makeup, auto makeup, sidechain tilt and drive form the list for which
// classifyVrelParameter returns 1.
inline constexpr std::string_view kneeDb = "vrel.knee_db";
inline constexpr std::string_view makeupGainDb = "vrel.makeup_gain_db";
inline constexpr std::string_view autoMakeup = "vrel.auto_makeup";
inline constexpr std::string_view dryWetPct = "vrel.dry_wet_pct";
inline constexpr std::string_view detectorSource = "vrel.detector_source";
inline constexpr std::string_view sidechainHpfHz = "vrel.sidechain_hpf_hz";
inline constexpr std::string_view sidechainTiltDbPerOct = "vrel.sidechain_tilt_db_per_oct";
inline constexpr std::string_view sidechainListen = "vrel.sidechain_listen";
inline constexpr std::string_view detectorMode = "vrel.detector_mode";
inline constexpr std::string_view channelMode = "vrel.channel_mode";
inline constexpr std::string_view stereoLinkPct = "vrel.stereo_link_pct";
inline constexpr std::string_view midThresholdOffsetDb = "vrel.mid_threshold_offset_db";
inline constexpr std::string_view sideThresholdOffsetDb = "vrel.side_threshold_offset_db";
// The host sees this one as Channel Listen. It is a choice from 0 to 2 with default 0, not a bool.
inline constexpr std::string_view msListen = "vrel.ms_listen";
inline constexpr std::string_view colorMode = "vrel.color_mode";
inline constexpr std::string_view drivePct = "vrel.drive_pct";
// The schema makes quality a four-way choice, but sanitizeVrelPlainValue returns 0 for this id
// whatever the input. classifyVrelParameter gives it its own code 3.
inline constexpr std::string_view quality = "vrel.quality";

// Each band block follows the pattern vrel.band_<band>_<a or b>.<field> with the same ten fields
// in the same order. The schema passes each field to bandRow with its offset, from 0 (threshold)
// through 9 (solo), and that offset picks the range and default.
inline constexpr std::string_view bandLowAThresholdDb = "vrel.band_low_a.threshold_db";
inline constexpr std::string_view bandLowARatio = "vrel.band_low_a.ratio";
inline constexpr std::string_view bandLowAAttack = "vrel.band_low_a.attack";
inline constexpr std::string_view bandLowARelease = "vrel.band_low_a.release";
inline constexpr std::string_view bandLowAMakeupDb = "vrel.band_low_a.makeup_db";
inline constexpr std::string_view bandLowAMixPct = "vrel.band_low_a.mix_pct";
// Target GR and auto GR are the only band rows with group code 2. Target GR runs from 0 to 12 dB
// with default 3.
inline constexpr std::string_view bandLowATargetGrDb = "vrel.band_low_a.target_gr_db";
inline constexpr std::string_view bandLowAAutoGr = "vrel.band_low_a.auto_gr";
inline constexpr std::string_view bandLowAMute = "vrel.band_low_a.mute";
inline constexpr std::string_view bandLowASolo = "vrel.band_low_a.solo";

inline constexpr std::string_view bandLowBThresholdDb = "vrel.band_low_b.threshold_db";
inline constexpr std::string_view bandLowBRatio = "vrel.band_low_b.ratio";
inline constexpr std::string_view bandLowBAttack = "vrel.band_low_b.attack";
inline constexpr std::string_view bandLowBRelease = "vrel.band_low_b.release";
inline constexpr std::string_view bandLowBMakeupDb = "vrel.band_low_b.makeup_db";
inline constexpr std::string_view bandLowBMixPct = "vrel.band_low_b.mix_pct";
inline constexpr std::string_view bandLowBTargetGrDb = "vrel.band_low_b.target_gr_db";
inline constexpr std::string_view bandLowBAutoGr = "vrel.band_low_b.auto_gr";
inline constexpr std::string_view bandLowBMute = "vrel.band_low_b.mute";
inline constexpr std::string_view bandLowBSolo = "vrel.band_low_b.solo";

inline constexpr std::string_view bandMidAThresholdDb = "vrel.band_mid_a.threshold_db";
inline constexpr std::string_view bandMidARatio = "vrel.band_mid_a.ratio";
inline constexpr std::string_view bandMidAAttack = "vrel.band_mid_a.attack";
inline constexpr std::string_view bandMidARelease = "vrel.band_mid_a.release";
inline constexpr std::string_view bandMidAMakeupDb = "vrel.band_mid_a.makeup_db";
inline constexpr std::string_view bandMidAMixPct = "vrel.band_mid_a.mix_pct";
inline constexpr std::string_view bandMidATargetGrDb = "vrel.band_mid_a.target_gr_db";
inline constexpr std::string_view bandMidAAutoGr = "vrel.band_mid_a.auto_gr";
inline constexpr std::string_view bandMidAMute = "vrel.band_mid_a.mute";
inline constexpr std::string_view bandMidASolo = "vrel.band_mid_a.solo";

inline constexpr std::string_view bandMidBThresholdDb = "vrel.band_mid_b.threshold_db";
inline constexpr std::string_view bandMidBRatio = "vrel.band_mid_b.ratio";
inline constexpr std::string_view bandMidBAttack = "vrel.band_mid_b.attack";
inline constexpr std::string_view bandMidBRelease = "vrel.band_mid_b.release";
inline constexpr std::string_view bandMidBMakeupDb = "vrel.band_mid_b.makeup_db";
inline constexpr std::string_view bandMidBMixPct = "vrel.band_mid_b.mix_pct";
inline constexpr std::string_view bandMidBTargetGrDb = "vrel.band_mid_b.target_gr_db";
inline constexpr std::string_view bandMidBAutoGr = "vrel.band_mid_b.auto_gr";
inline constexpr std::string_view bandMidBMute = "vrel.band_mid_b.mute";
inline constexpr std::string_view bandMidBSolo = "vrel.band_mid_b.solo";

inline constexpr std::string_view bandHighAThresholdDb = "vrel.band_high_a.threshold_db";
inline constexpr std::string_view bandHighARatio = "vrel.band_high_a.ratio";
inline constexpr std::string_view bandHighAAttack = "vrel.band_high_a.attack";
inline constexpr std::string_view bandHighARelease = "vrel.band_high_a.release";
inline constexpr std::string_view bandHighAMakeupDb = "vrel.band_high_a.makeup_db";
inline constexpr std::string_view bandHighAMixPct = "vrel.band_high_a.mix_pct";
inline constexpr std::string_view bandHighATargetGrDb = "vrel.band_high_a.target_gr_db";
inline constexpr std::string_view bandHighAAutoGr = "vrel.band_high_a.auto_gr";
inline constexpr std::string_view bandHighAMute = "vrel.band_high_a.mute";
inline constexpr std::string_view bandHighASolo = "vrel.band_high_a.solo";

inline constexpr std::string_view bandHighBThresholdDb = "vrel.band_high_b.threshold_db";
inline constexpr std::string_view bandHighBRatio = "vrel.band_high_b.ratio";
inline constexpr std::string_view bandHighBAttack = "vrel.band_high_b.attack";
inline constexpr std::string_view bandHighBRelease = "vrel.band_high_b.release";
inline constexpr std::string_view bandHighBMakeupDb = "vrel.band_high_b.makeup_db";
inline constexpr std::string_view bandHighBMixPct = "vrel.band_high_b.mix_pct";
inline constexpr std::string_view bandHighBTargetGrDb = "vrel.band_high_b.target_gr_db";
inline constexpr std::string_view bandHighBAutoGr = "vrel.band_high_b.auto_gr";
inline constexpr std::string_view bandHighBMute = "vrel.band_high_b.mute";
inline constexpr std::string_view bandHighBSolo = "vrel.band_high_b.solo";

// The band enables are bools that default to 0 in the schema. Every factory preset table sets both
// to 1.
inline constexpr std::string_view bandLowEnable = "vrel.band_low.enable";
inline constexpr std::string_view bandHighEnable = "vrel.band_high.enable";
// Lanes A and B each have a low/mid point from 40 to 600 Hz (default 250) and a mid/high point
// from 800 to 8000 Hz (default 2500). The ranges do not overlap, so after clamping a lane's
// low/mid point is always below its mid/high point.
inline constexpr std::string_view crossoverALowMidHz = "vrel.crossover_a.low_mid_hz";
inline constexpr std::string_view crossoverAMidHighHz = "vrel.crossover_a.mid_high_hz";
inline constexpr std::string_view crossoverBLowMidHz = "vrel.crossover_b.low_mid_hz";
inline constexpr std::string_view crossoverBMidHighHz = "vrel.crossover_b.mid_high_hz";
} // namespace tarvesh::dunmeresaucebuscomp::param_ids
