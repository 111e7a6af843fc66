// Shared records of the program: the named global state that the main
// program, the reaction model, the physics library and the job-type routines
// read and write by name.
//
// Usage:  model::rec.leg.istep,  model::rec.constant.pi,  model::rec.vdr.accur
//
// Naming rule:
//   - every record is one struct; its type name is the record name in
//     CamelCase (record `leg` -> struct Leg, `g_0` -> struct G0,
//     `velmora_files` -> struct VelmoraFiles), and `Records` holds one member
//     per record named exactly like the record;
//   - a record whose name is a C++ keyword takes a trailing underscore: the
//     record `char` is rec.char_;
//   - a record and one of its members may share a name (rec.vdr.vdr,
//     rec.ecm.ecm, rec.inel.inel).
//
// Types: real = double (8 bytes), integer = int (4 bytes), text n =
// rt::FText<n> (blank-padded), arrays rt::FArray<T, dims...> (1-based,
// column-major: the first index varies fastest).  Members are listed in
// record order.  Every record starts zero (texts blank), as at process start;
// fixed values such as the version switch are set by the start-up code.
//
// Shared index conventions:
//   - mode arrays (2,3,2) = (nucleus: 1 projectile, 2 target; multipolarity
//     lambda 1..3, only 2 and 3 used; kind: 1 low-lying state, 2 giant
//     resonance);
//   - the four one-nucleon transfer channels always come in the order
//     ns, np, ps, pp (neutron stripping, neutron pick-up, proton stripping,
//     proton pick-up);
//   - partition arrays: slot n = dN + irangen, m = dZ + irangep (see Tot
//     and PartitionWindow).
// Units: energies MeV, lengths fm, angular momenta hbar, cross sections mb,
// angles radians unless the name ends in `dg` (degrees).
#pragma once

#include "runtime/fixed.hpp"

namespace model {

static_assert(sizeof(int) == 4 && sizeof(double) == 8,
              "records hold 4-byte integers and 8-byte reals");

// Array extents shared by the records and the routines that loop over them.
inline constexpr int n_nuclei = 2;     // projectile, target
inline constexpr int n_lambda = 3;     // multipolarity slots (2 and 3 used)
inline constexpr int n_kinds = 2;      // low-lying state, giant resonance
inline constexpr int n_lgrid = 11;     // l grid of full capture (at most 10 points used)
inline constexpr int n_slots = 50;     // partition slots per net neutron/proton transfer
inline constexpr int n_barrier = 481;  // points of the barrier distribution
inline constexpr int n_f0mu = 5;       // slices of the per-mode angular-momentum array

// Per-mode array (nucleus, lambda, kind).
using ModeArray = rt::FArray<double, n_nuclei, n_lambda, n_kinds>;

// ---- Set-up and run records -------------------------------------------------

struct Vers {
    rt::FText<5> vers {}; // version switch, "unix " once set up
};

// The paths are held in fields long enough for any path the system accepts
// (PATH_MAX), so a long data directory is never cut.
inline constexpr std::size_t path_length = 4096;
struct VelmoraFiles {
    rt::FText<path_length> massfile {}; // path of the mass-excess table "massexp_2004.dat"
    rt::FText<path_length> mtabfile {}; // path of the calculated mass table "mtablex_2004.dat"
    rt::FText<path_length> be23file {}; // path of the collective-state table "be23.dat"
};

struct Capt {
    double ebar {0.0};         // height of the l = 0 barrier (or U at the sum of radii when none) [MeV];
                               // the l stepping rewrites it with the barrier of each l step's shifted potential
    double rbar {0.0};         // its radius (or the sum of the radii) [fm]
    double ebar_nominal {0.0}; // the energy's nominal Coulomb barrier: ebar of the unshifted potential at the
                               // energy's start, kept through the stepping [MeV]
    int iread {0};             // unit of all dialogue answers (5, standard input)
    rt::FText<5> runmode {};   // dialogue mode "inter" or "auto "
};

struct Za {
    double za {0.0};  // charge Z_a of the projectile
    double aa {0.0};  // mass number A_a of the projectile
    double zaa {0.0}; // charge Z_A of the target
    double aaa {0.0}; // mass number A_A of the target
};

struct Iza {
    int iza {0};  // Z_a as entered
    int iaa {0};  // A_a as entered
    int izaa {0}; // Z_A as entered
    int iaaa {0}; // A_A as entered
};

struct Char {
    rt::FText<5> namea {};  // projectile name: mass number and element symbol
    rt::FText<5> nameaa {}; // target name: mass number and element symbol
};

struct Salt {
    double aml {0.0};   // M_l factor of the form factors (1.6 times the entered correction)
    double cckn {0.0};  // correction factor k_n of the neutron transfer strengths
    double cckp {0.0};  // correction factor k_p of the proton transfer strengths
    double alevn {0.0}; // level-density parameter a_n [1/MeV]
    double alevp {0.0}; // level-density parameter a_p [1/MeV]
    double r0 {0.0};    // radius parameter r_0 of the form factors [fm]
};

// Capture modes kept in `probc.icapm`.
enum CaptureMode : int {
    capture_at_lcapt = 1,  // the capture barrier lies at l_capt and E_cm
    capture_at_l0 = 2,     // capture only for l = 0, at the capture energy
};

struct Probc {
    double adia {0.0};    // adiabaticity parameter (<< 1 means diffusion)
    double jscale {0.0};  // divisor of the transfer exponents in the barrier distribution
    double ecapt {0.0};   // energy at which the capture barrier is placed [MeV]
    double widcbar {0.0}; // total Gaussian sigma of the barrier distribution at capture [MeV]
    double sigcest {0.0}; // first estimate of the capture cross section [mb]
    int icapm {0};        // capture mode: 1 barrier at l_capt, 2 capture only for l = 0 at ecapt
};

struct Selec {
    double ecutod {0.0}; // states below ecutod times the energy resolution count as continuous
    double pcut {0.0};   // states excited with probability above pcut count as continuous
};

struct Scatang {
    double delw {0.0}; // width in w (time / collision time) over which the energy loss switches on
    double w0 {0.0};   // centre of that switching interval
};

struct Angdis {
    double deltet {0.0}; // FWHM of the smoothing of angular distributions [degree]
};

struct Vdr {
    double vdr {0.0};   // change of the ion-ion potential radius [fm]
    double accur {0.0}; // overall accuracy (tolerances and zero threshold)
};

struct Iee {
    int iee {0}; // energy entered as 1 E_cm, 2 E_lab, 3 E_lab per nucleon; 0 before the first entry
};

struct Ecm {
    double ecm {0.0}; // centre-of-mass energy of the current energy [MeV]
};

struct Elab {
    double elab {0.0}; // laboratory energy [MeV]
};

struct Head {
    rt::FText<16> head {}; // run tag: projectile_target_energy, blanks removed
};

// ---- Per-energy records -------------------------------------------------------

struct Trans {
    double rturn {0.0};  // turning point of central collisions [fm]
    double r_graz {0.0}; // grazing radius, or the minimum safe distance without orbiting [fm]
    double l_graz {0.0}; // grazing angular momentum, or the minimum l, or 0 [hbar]
    double homegg {0.0}; // hbar omega of the capture barrier [MeV]
    double l_at_r {0.0}; // angular momentum at the capture radius [hbar]
};

struct Leg1 {
    double e_ex {0.0};                           // excitation energy of the fused system, Q_fus + E_cm [MeV]
    rt::FArray<double, n_lgrid> dsigcapl {};     // capture cross section per unit l on the full-capture grid [mb]
    rt::FArray<double, n_lgrid> algrid {};       // l grid of full capture [hbar]
    double homega_n {0.0};                       // hbar omega_n of the trajectory [MeV]
    double homega_p {0.0};                       // hbar omega_p of the trajectory [MeV]
};

struct Leg2 {
    double sigcapt {0.0}; // capture cross section of the energy [mb]
};

struct Leg3 {
    double r_capt {0.0}; // capture radius [fm]
    double l_capt {0.0}; // capture angular momentum [hbar]
};

// The ranges of net neutron and proton transfer dN = nmin..nmax, dZ =
// zmin..zmax of an energy (`Tot`) or of a trajectory (`Leg4`).
struct TransferRanges {
    int nmin {0};
    int nmax {0};
    int zmin {0};
    int zmax {0};
};

// The partitions (dN, dZ) of ranges as slots of the 50-slot partition
// arrays: (dN, dZ) lies at slot (dN + n0, dZ + m0), the origins n0 =
// irangen, m0 = irangep of the energy (`Tot`) being the slots of (0, 0).
struct PartitionWindow {
    int n0 {0};              // slot of dN = 0
    int m0 {0};              // slot of dZ = 0
    TransferRanges range {}; // dN = nmin..nmax, dZ = zmin..zmax

    int slot_n(int dn) const { return dn + n0; }
    int slot_m(int dz) const { return dz + m0; }
    // True at the slots of (0, 0).
    bool origin(int n, int m) const { return n == n0 && m == m0; }
    // The same origins, each range widened by `margin` partitions on both sides.
    PartitionWindow widened(int margin) const
    {
        return {n0, m0, {range.nmin - margin, range.nmax + margin, range.zmin - margin, range.zmax + margin}};
    }
    // f(n, m) at the slots of every partition of the ranges, n fastest (the
    // order of the arrays in memory).
    template <class F>
    void for_each_slot(F&& f) const
    {
        for (int m = slot_m(range.zmin); m <= slot_m(range.zmax); ++m)
            for (int n = slot_n(range.nmin); n <= slot_n(range.nmax); ++n) f(n, m);
    }
};

struct Tot {
    int irangen {0}; // slot offset of the net neutron transfer in the 50-slot arrays
    int irangep {0}; // slot offset of the net proton transfer
    int inmin {0};   // lowest net neutron transfer of the energy
    int inmax {0};   // highest net neutron transfer of the energy
    int izmin {0};   // lowest net proton transfer of the energy
    int izmax {0};   // highest net proton transfer of the energy

    void set_ranges(const TransferRanges& r) { inmin = r.nmin, inmax = r.nmax, izmin = r.zmin, izmax = r.zmax; }
    // The partitions of the ranges r (the energy's or a trajectory's) at this energy's origins.
    PartitionWindow window(const TransferRanges& r) const { return {irangen, irangep, r}; }
};

// ---- Per-trajectory records ---------------------------------------------------

struct F0in {
    ModeArray f0in {}; // mean phonon number of each mode
};

struct Widin {
    ModeArray widin {}; // variance of the excitation energy of each mode [MeV^2]
};

struct F0muin {
    // Slice 5: mean angular momentum transferred to each mode; slices 1-4 stay 0 [hbar]
    rt::FArray<double, n_nuclei, n_lambda, n_kinds, n_f0mu> f0muin {};
};

struct Inel {
    double p0ina {0.0};    // probability that the projectile is not inelastically excited
    double p0inaa {0.0};   // probability that the target is not inelastically excited
    double eavina {0.0};   // mean inelastic excitation energy of the projectile [MeV]
    double eavinaa {0.0};  // mean inelastic excitation energy of the target [MeV]
    double wid2ina {0.0};  // variance of the projectile excitation energy [MeV^2]
    double wid2inaa {0.0}; // variance of the target excitation energy [MeV^2]
    double avmina {0.0};   // angular momentum taken up by the projectile modes [hbar]
    double avminaa {0.0};  // angular momentum taken up by the target modes [hbar]
    double eava00 {0.0};   // mean ejectile excitation, no-transfer partition without elastic events [MeV]
    double eavaa00 {0.0};  // mean recoil excitation, no-transfer partition without elastic events [MeV]
    double wid2a00 {0.0};  // variance belonging to eava00 [MeV^2]
    double wid2aa00 {0.0}; // variance belonging to eavaa00 [MeV^2]
    int inel {0};          // inelastic option: -1 none, 0 giant only, 1 low-lying only, 2 both
};

struct F0 {
    double f0_ina {0.0};  // total phonon number of the projectile
    double f0_inaa {0.0}; // total phonon number of the target
    double f0_ns {0.0};   // transfer strength F0, neutron stripping
    double f0_np {0.0};   // transfer strength F0, neutron pick-up
    double f0_ps {0.0};   // transfer strength F0, proton stripping
    double f0_pp {0.0};   // transfer strength F0, proton pick-up
};

struct Ex {
    double f0_n {0.0};  // F0_ns + F0_np, at most 80
    double f0_p {0.0};  // F0_ps + F0_pp, at most 80
    double p0tr {0.0};  // probability of no transfer
    double pela {0.0};  // probability of no transfer with the projectile not excited
    double pelaa {0.0}; // probability of no transfer with the target not excited
    double p0in {0.0};  // probability of no inelastic excitation
    double pel {0.0};   // elastic probability, p0tr * p0in
};

struct Ej {
    double ejns {0.0}; // transfer exponent J, neutron stripping
    double ejnp {0.0}; // transfer exponent J, neutron pick-up
    double ejps {0.0}; // transfer exponent J, proton stripping
    double ejpp {0.0}; // transfer exponent J, proton pick-up
};

struct C1 {
    double c1ns {0.0}; // transfer coefficient k exp(L) exp(-J^2), neutron stripping
    double c1np {0.0}; // transfer coefficient, neutron pick-up
    double c1ps {0.0}; // transfer coefficient, proton stripping
    double c1pp {0.0}; // transfer coefficient, proton pick-up
};

struct Bhom {
    double bhomn {0.0}; // hbar omega_n B_n [MeV]
    double bhomp {0.0}; // hbar omega_p B_p [MeV]
};

struct Eav {
    double eavtot {0.0}; // total mean excitation energy, transfer plus inelastic [MeV]
    double eavns {0.0};  // mean energy loss, neutron stripping [MeV]
    double eavnp {0.0};  // mean energy loss, neutron pick-up [MeV]
    double eavps {0.0};  // mean energy loss, proton stripping [MeV]
    double eavpp {0.0};  // mean energy loss, proton pick-up [MeV]
    double eavtr {0.0};  // sum of the four channels [MeV]
    double eav0 {0.0};   // total mean excitation energy without elastic events [MeV]
    double eava0 {0.0};  // mean ejectile excitation without its ground-state events [MeV]
    double eavaa0 {0.0}; // mean recoil excitation without its ground-state events [MeV]
};

struct Wid {
    double wid2tot {0.0}; // total variance, transfer plus inelastic [MeV^2]
    double wid2ns {0.0};  // variance, neutron stripping [MeV^2]
    double wid2np {0.0};  // variance, neutron pick-up [MeV^2]
    double wid2ps {0.0};  // variance, proton stripping [MeV^2]
    double wid2pp {0.0};  // variance, proton pick-up [MeV^2]
    double wid2etr {0.0}; // sum of the four channels [MeV^2]
    double wid2a {0.0};   // variance of the ejectile excitation energy [MeV^2]
    double wid2aa {0.0};  // variance of the recoil excitation energy [MeV^2]
    double wid20 {0.0};   // total variance without elastic events [MeV^2]
    double wid2a0 {0.0};  // ejectile variance without its ground-state events [MeV^2]
    double wid2aa0 {0.0}; // recoil variance without its ground-state events [MeV^2]
};

struct Mav {
    double avma {0.0};    // mean angular momentum taken up by the ejectile [hbar]
    double avmaa {0.0};   // mean angular momentum taken up by the recoil [hbar]
    double avmans {0.0};  // ejectile part, neutron stripping [hbar]
    double avmanp {0.0};  // ejectile part, neutron pick-up [hbar]
    double avmaps {0.0};  // ejectile part, proton stripping [hbar]
    double avmapp {0.0};  // ejectile part, proton pick-up [hbar]
    double avmaans {0.0}; // recoil part, neutron stripping [hbar]
    double avmaanp {0.0}; // recoil part, neutron pick-up [hbar]
    double avmaaps {0.0}; // recoil part, proton stripping [hbar]
    double avmaapp {0.0}; // recoil part, proton pick-up [hbar]
    double avmatr {0.0};  // transfer part of the ejectile [hbar]
    double avmaatr {0.0}; // transfer part of the recoil [hbar]
    double avma0 {0.0};   // avma without the ground-state events of the ejectile [hbar]
    double avmaa0 {0.0};  // avmaa without the ground-state events of the recoil [hbar]
    double avm0 {0.0};    // mean total angular-momentum loss without elastic events [hbar]
};

struct Avm1 {
    double avmrn {0.0}; // neutron coefficient of i^0 erfc(J) [hbar]
    double avmrp {0.0}; // proton coefficient of i^0 erfc(J) [hbar]
    double avmkn {0.0}; // neutron coefficient of i^1 erfc(J) [hbar]
    double avmkp {0.0}; // proton coefficient of i^1 erfc(J) [hbar]
};

struct Pop {
    double rpop {0.0};   // largest closest approach with a population change above 0.5 [fm]
    double dtann {0.0};  // largest change of the projectile neutron population
    double dtanp {0.0};  // largest change of the projectile proton population
    double dtaann {0.0}; // largest change of the target neutron population
    double dtaanp {0.0}; // largest change of the target proton population
};

// ---- Stepping record shared with the job-type routines -------------------------

// The mark of `Leg::sig_merg` that not even l = 0 is captured whole: no
// full-capture disc below the energy's first trajectory.  A negative value,
// not a cross section (Leg::full_capture is 0 there) [mb].
inline constexpr double no_full_capture = -1e-20;

struct Leg {
    double ecm0 {0.0};         // E_cm as entered (first energy of an excitation function) [MeV]
    double thrain {0.0};       // Coulomb rainbow angle, 180 when none [degree]
    double dele {0.0};         // step of the excitation function in E_cm, 0 for one energy [MeV]
    double dsigcl {0.0};       // ppscat times the classical elastic cross section (c.m.) [mb/sr]
    double r {0.0};            // distance of closest approach [fm]
    double delr {0.0};         // step in r [fm]
    double al {0.0};           // orbital angular momentum l [hbar]
    double thetael {0.0};      // deflection angle [rad]
    double dsigruth {0.0};     // Rutherford cross section at the Coulomb deflection angle [mb/sr]
    double dsigcllab {0.0};    // dsigcl in the laboratory [mb/sr]
    double thetaeldg {0.0};    // deflection angle, c.m. [degree]
    double thetaellabdg {0.0}; // scattering angle in the laboratory [degree]
    double thetcouldg {0.0};   // Coulomb deflection angle [degree]
    double ppcapt {0.0};       // capture probability of the trajectory's l
    double ww {0.0};           // effective absorptive potential at r [MeV]
    double preacnc {0.0};      // reaction probability without capture, 1 - pel
    double drifta {0.0};       // mean net number of nucleons gained by the ejectile [nucleons]
    double driftz {0.0};       // mean net number of protons gained by the ejectile [protons]
    double wida {0.0};         // mass width [nucleons]
    double widz {0.0};         // charge width [protons]
    double eava {0.0};         // mean excitation energy of the ejectile [MeV]
    double eavaa {0.0};        // mean excitation energy of the recoil [MeV]
    double tav {0.0};          // mean total kinetic-energy loss [MeV]
    double widea {0.0};        // width of the ejectile excitation energy [MeV]
    double wideaa {0.0};       // width of the recoil excitation energy [MeV]
    double avmin {0.0};        // angular momentum taken up by the collective modes [hbar]
    double avm {0.0};          // mean total angular-momentum loss [hbar]
    double changer {0.0};      // mean change of the distance of closest approach [fm]
    double changer2 {0.0};     // second estimate of that change (energy terms only) [fm]
    double ppscat {0.0};       // probability of not being captured, max(0, 1 - ppcapt)
    double sig_merg {0.0};     // full-capture cross section below the first trajectory [mb];
                               // no_full_capture when not even l = 0 is captured whole
    double dthetadrho {0.0};   // derivative of the deflection angle by the impact parameter [1/fm]
    double sigdrut {0.0};      // elastic cross section over the Rutherford cross section
    double dsigreacl {0.0};    // reaction cross section per unit l [mb]
    double dsigreaclab {0.0};  // reaction cross section per steradian, laboratory [mb/sr]
    double sig_reac {0.0};     // running sum of the reaction cross section of the energy [mb]
    double wavek {0.0};        // wave number k of the energy [1/fm]
    double rhoimp {0.0};       // impact parameter l/k [fm]
    int istep {0};             // trajectory counter of the energy (limit 300)
    int iout {0};              // additional output: 0 none, later the number of chosen printouts
    int ipop {0};              // 1 = compute and write single-particle population tables
    int ireg {0};              // energy regime: 1 normal, 2 below barrier, 3 above critical, 4/5 no barrier
    int irstep {0};            // r-step counter: 0 while stepping in l (limit 800)
    int ilab {0};              // results in c.m. (0), laboratory (1) or both (2)

    // The cross section of the partial waves captured whole, as the start of
    // the energy's capture sum and as printed: 0 where sig_merg holds the
    // mark of no full capture, which is not a cross section.
    double full_capture() const { return sig_merg > 0.0 ? sig_merg : 0.0; }
};

// ---- Physics library: constants, potential, deflection function ----------------

struct Constant {
    double pi {0.0};     // pi
    double hbarc {0.0};  // hbar c [MeV fm]
    double amu {0.0};    // atomic mass unit [MeV]
    double e2 {0.0};     // square of the elementary charge [MeV fm]
    double hb2amu {0.0}; // hbar^2/amu [MeV fm^2]
};

struct Parm {
    double ra {0.0};     // projectile radius after the radius shift [fm]
    double raa {0.0};    // target radius after the radius shift [fm]
    double aa13 {0.0};   // cube root of A_a
    double aaa13 {0.0};  // cube root of A_A
    double rsum {0.0};   // R = ra + raa, radius of the nuclear potential [fm]
    double vdepth {0.0}; // depth V0 of the nuclear potential [MeV]
    double ainv {0.0};   // inverse diffuseness 1/a [1/fm]
};

// Shared by the deflection-function routines and their right-hand sides.  In
// scatangle_s `al` holds the contour height h and `rad` the angular momentum
// l; in scatangleder_s and scatangleavx_s they hold l and the radius of the
// circle around the turning point.  The exit-channel members serve
// scatangleavx_s only.
struct Scatangleloc {
    double rturn {0.0};  // turning point of the current trajectory [fm]
    double al {0.0};     // angular momentum l [hbar] (contour height h in scatangle_s)
    double rho {0.0};    // impact parameter l/k [fm]
    double rad {0.0};    // circle radius around the turning point [fm] (l [hbar] in scatangle_s)
    double delecm {0.0}; // change of E_cm in the exit channel, negative for a loss [MeV]
    double dell {0.0};   // change of l in the exit channel [hbar]
    double drifta {0.0}; // mass drift of the exit channel [nucleons]
    double driftz {0.0}; // charge drift of the exit channel [charges]
    double w0 {0.0};     // centre of the switching interval in w
    double delw {0.0};   // width of the switching interval in w
    int idimacc {0};     // 1 after the diminished-accuracy warning of the outgoing integration
};

// ---- Reaction set-up: masses, Q-values, transfer parameters ---------------------

struct Q {
    double qns {0.0}; // effective Q-value, neutron stripping [MeV]
    double qnp {0.0}; // effective Q-value, neutron pick-up [MeV]
    double qps {0.0}; // effective Q-value, proton stripping [MeV]
    double qpp {0.0}; // effective Q-value, proton pick-up [MeV]
};

struct Emas {
    double dans {0.0};    // projectile mass difference, ns [MeV]
    double danp {0.0};    // projectile mass difference, np [MeV]
    double daps {0.0};    // projectile mass difference, ps [MeV]
    double dapp {0.0};    // projectile mass difference, pp [MeV]
    double dmn {0.0};     // mass excess of the neutron [MeV]
    double dmh {0.0};     // mass excess of the hydrogen atom [MeV]
    double daans {0.0};   // target mass difference, ns [MeV]
    double daanp {0.0};   // target mass difference, np [MeV]
    double daaps {0.0};   // target mass difference, ps [MeV]
    double daapp {0.0};   // target mass difference, pp [MeV]
    double emcora {0.0};  // corrected mass excess of the projectile [MeV]
    double emcoraa {0.0}; // corrected mass excess of the target [MeV]
};

struct Mml {
    double S_l {0.0};  // angular-momentum form-factor parameter
    double qfus {0.0}; // Q-value of complete fusion (0: compound mass missing) [MeV]
    double sncn {0.0}; // neutron separation energy of the compound nucleus [MeV]
    double spcn {0.0}; // proton separation energy of the compound nucleus [MeV]
};

struct Cap {
    double slopen {0.0}; // average exponential slope of the neutron density [1/fm]
    double slopep {0.0}; // average exponential slope of the proton density [1/fm]
    double rrsum {0.0};  // sum of the form-factor radii [fm]
};

struct G0 {
    double g0na {0.0};  // single-particle level density, neutrons in a [1/MeV]
    double g0naa {0.0}; // single-particle level density, neutrons in A [1/MeV]
    double g0pa {0.0};  // single-particle level density, protons in a [1/MeV]
    double g0paa {0.0}; // single-particle level density, protons in A [1/MeV]
};

struct Ba {
    double bn_a {0.0}; // mean square magnetic quantum number, transferred neutrons in a
    double bn_A {0.0}; // mean square magnetic quantum number, transferred neutrons in A
    double bp_a {0.0}; // mean square magnetic quantum number, transferred protons in a
    double bp_A {0.0}; // mean square magnetic quantum number, transferred protons in A
};

struct Ks {
    double kbarn {0.0}; // transfer-strength coefficient kbar, neutrons
    double kbarp {0.0}; // transfer-strength coefficient kbar, protons
};

// ---- Collective modes of projectile and target ---------------------------------

struct Ebe23 {
    ModeArray e23 {}; // excitation energy of each mode [MeV]
};

struct Be23 {
    ModeArray b23 {}; // reduced transition strength B(E lambda) [e^2 b^lambda]
};

struct Cd {
    ModeArray c23 {}; // stiffness of each mode [MeV]
    ModeArray d23 {}; // mass parameter of each mode [1/MeV]
};

struct Zp23 {
    ModeArray zerop {}; // zero-point amplitude sqrt(E/(2 c23)); present when above 1e-8
};

struct Giantwid {
    rt::FArray<double, n_lambda> gwsig {}; // Gaussian sigma of the giant resonances by lambda [MeV]
};

// ---- Barrier distribution at capture --------------------------------------------

struct Probbar {
    rt::FArray<double, n_barrier> bshift {}; // barrier shift of each grid point [MeV]
    rt::FArray<double, n_barrier> bdens {};  // probability density at each point [1/MeV]
    double bstep {0.0};                      // grid step [MeV]
};

struct Widcns {
    double wid2cn {0.0}; // barrier variance from neutron transfer at capture [MeV^2]
    double wid2cp {0.0}; // barrier variance from proton transfer at capture [MeV^2]
};

struct Widcin {
    ModeArray wid2cinm {}; // barrier variance from each collective mode [MeV^2]
};

struct Widcc {
    double widc {0.0};     // total Gaussian sigma, inelastic and transfer [MeV]
    double widcinel {0.0}; // inelastic Gaussian sigma [MeV]
};

// ---- Neutron and proton transfer distributions ----------------------------------

struct Nzdis {
    using Slots = rt::FArray<double, n_slots>;
    using Partitions = rt::FArray<double, n_slots, n_slots>; // (n, m), n fastest

    Slots P0n {};             // probability of the net neutron transfer dN, at slot n
    Slots P0z {};             // probability of the net proton transfer dZ, at slot m
    Partitions eavdist {};    // mean total energy loss of the partition [MeV]
    double eavdist00 {0.0};   // same for (0,0) without the no-transfer events [MeV]
    Partitions avmadist {};   // angular momentum taken up by the projectile-like fragment [hbar]
    double avmadist00 {0.0};  // same for (0,0) without the no-transfer events [hbar]
    Partitions avmtdist {};   // total angular-momentum loss of the partition [hbar]
    double avmtdist00 {0.0};  // same for (0,0) without the no-transfer events [hbar]
    Partitions wid2edist {};  // variance of the total energy loss of the partition [MeV^2]
    double wid2dist00 {0.0};  // same for (0,0) without the no-transfer events [MeV^2]
    Partitions wid2eadist {}; // variance of the energy loss of one fragment [MeV^2]
};

// The no-transfer partition (0,0) without its elastic events, both fragments
// together; written at every trajectory by job types 2 and 4.
struct Nztdis {
    double eav00 {0.0};  // mean total excitation energy [MeV]
    double wid200 {0.0}; // its variance [MeV^2]
};

// ---- Job type 4: partitions of the trajectory and the selected partitions -------

inline constexpr int max_selected = 10; // partitions a sub-job of job type 4 may select

// Written at every trajectory by the job-type-4 driver `leg4_s` for its
// sub-jobs (slot indexing of `nzdis`; `isn`, `isz` by the partition
// selection `selectnz_s`).
struct Leg4 {
    rt::FArray<double, n_slots> spare1 {};      // reserved: cleared at every trajectory, read by nothing
    rt::FArray<double, n_slots> spare2 {};      // reserved: cleared at every trajectory, read by nothing
    Nzdis::Partitions pnz {};                   // probability of the partition; (0,0) without elastic events
    rt::FArray<int, max_selected> isn {};       // dN of selected partition l
    rt::FArray<int, max_selected> isz {};       // dZ of selected partition l
    Nzdis::Partitions dsig {};                  // c.m. cross section of the partition, pnz dsigcl [mb/sr]
    Nzdis::Partitions dsiglab {};               // laboratory counterpart, pnz dsigcllab (read by nothing) [mb/sr]
    int nmin4 {0};                              // lowest dN of the trajectory
    int nmax4 {0};                              // highest dN of the trajectory
    int zmin4 {0};                              // lowest dZ of the trajectory
    int zmax4 {0};                              // highest dZ of the trajectory
    int ileg4 {0};                              // chosen sub-job 1..5, 0 until chosen

    TransferRanges ranges() const { return {nmin4, nmax4, zmin4, zmax4}; }
    void set_ranges(const TransferRanges& r) { nmin4 = r.nmin, nmax4 = r.nmax, zmin4 = r.zmin, zmax4 = r.zmax; }
};

// Names of the two fragments of each selected partition, written by
// `selectnz_s` (blank until named).
struct Element {
    rt::FArray<rt::FText<5>, max_selected> elem1 {}; // ejectile of partition l: mass number and symbol
    rt::FArray<rt::FText<5>, max_selected> elem2 {}; // recoil of partition l: mass number and symbol
};

// ---- All records -----------------------------------------------------------------

struct Records {
    // set-up and run
    Vers vers;
    VelmoraFiles velmora_files;
    Capt capt;
    Za za;
    Iza iza;
    Char char_;
    Salt salt;
    Probc probc;
    Selec selec;
    Scatang scatang;
    Angdis angdis;
    Vdr vdr;
    Iee iee;
    Ecm ecm;
    Elab elab;
    Head head;
    // per energy
    Trans trans;
    Leg1 leg1;
    Leg2 leg2;
    Leg3 leg3;
    Tot tot;
    // per trajectory
    F0in f0in;
    Widin widin;
    F0muin f0muin;
    Inel inel;
    F0 f0;
    Ex ex;
    Ej ej;
    C1 c1;
    Bhom bhom;
    Eav eav;
    Wid wid;
    Mav mav;
    Avm1 avm1;
    Pop pop;
    // stepping
    Leg leg;
    // physics library
    Constant constant;
    Parm parm;
    Scatangleloc scatangleloc;
    // reaction set-up
    Q q;
    Emas emas;
    Mml mml;
    Cap cap;
    G0 g_0;
    Ba ba;
    Ks ks;
    // collective modes
    Ebe23 ebe23;
    Be23 be23;
    Cd cd;
    Zp23 zp23;
    Giantwid giantwid;
    // barrier distribution at capture
    Probbar probbar;
    Widcns widcns;
    Widcin widcin;
    Widcc widcc;
    // transfer distributions
    Nzdis nzdis;
    Nztdis nztdis;
    // job type 4
    Leg4 leg4;
    Element element;
};

// The one instance of the shared records, zero and blank at process start.
extern Records rec;

// True in the interactive dialogue mode ("inter"): prompts are shown and
// answers are recorded in the rerun file.
inline bool interactive_mode() { return rec.capt.runmode == "inter"; }

// Set every record back to zero and blank, as at process start.
void reset_records();

} // namespace model
