#pragma once

class AppSettings;
class KRadarProfile;

// Diffraction summation of a block of traces, in place: every sample below time zero
// becomes the weighted mean of the samples of its neighbours that lie on the hyperbola
// of a point scatterer at its depth, and the migrated part of the block is then scaled
// so that its largest magnitude reaches the full range of the sample type. Samples above
// time zero keep their values.
//
// The block holds `traces` traces of the profile's header sample count, which must equal
// samplesPerTrace. Trace interval, time window and antenna separation come from the
// header; ground velocity and time zero (m_nZeroLevel, negative taken as 0) from the
// settings. The block is left unchanged when there is nothing to migrate or the values
// describe no usable geometry: no traces or samples, a block layout that differs from
// the header's, time zero at or beyond the last sample, or a depth step per sample
// (time window x velocity / samples / trace interval / 2000) that is not a positive
// number. A sample on whose hyperbola no neighbour lies becomes 0.
void MigrateTraces16(const KRadarProfile* profile, const AppSettings& settings, short* data, int traces,
                     int samplesPerTrace);
void MigrateTraces32(const KRadarProfile* profile, const AppSettings& settings, int* data, int traces,
                     int samplesPerTrace);

// The builds of the summation: plain x86-64, AVX2 and AVX-512, all giving the same bits.
// The best one this processor runs is chosen when the library loads.
enum class MigrationBuild { Plain, Avx2, Avx512 };

// Switches the build; false, and no change, when this processor cannot run it. For tests
// and benchmarks.
bool SetMigrationBuild(MigrationBuild build);
MigrationBuild GetMigrationBuild();
