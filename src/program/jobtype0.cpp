#include "program/jobtype0.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "program/excitation.hpp"
#include "program/per_energy.hpp"
#include "program/stage.hpp"

namespace program {

namespace {

const char* const filler = "------"; // a column without value
constexpr int yrast_lines = 31;      // l = 0 to the largest l of the table

// The announcement of the two tables and their headers.
void headers()
{
    rt::write_to({unit_terminal, unit_main}, "(a/a)",
                 {" You get a printout of quantities relevant for capture", "   in the FOR088.DAT and FOR089.DAT files"});
    const RunVars& v = run_vars();
    rt::write(model::unit_yrast, "(a,a5/a)",
              {" Excitation energy etc. in fused system ", v.elmc, "      l     E_yrast   E-neut    E_prot "});
    rt::write(model::unit_capture, "(a,a5/a)",
              {" Excitation energy etc. in fused system ", v.elmc,
               "  E_ex   l_capt  r_capt l_at_r  l_graz  r_graz widcbar sigcest"});
}

// The five kinds of capture-table lines.
void full_line()
{
    const auto& t = rec.trans;
    rt::write(model::unit_capture, "(f6.2,6f8.2,f10.5)",
              {rec.leg1.e_ex, rec.leg3.l_capt, rec.leg3.r_capt, t.l_at_r, t.l_graz, t.r_graz, rec.probc.widcbar,
               rec.probc.sigcest});
}

void capture_line()
{
    rt::write(model::unit_capture, "(f6.2,3f8.2,2a8,f8.2,f10.5)",
              {rec.leg1.e_ex, rec.leg3.l_capt, rec.leg3.r_capt, rec.trans.l_at_r, filler, filler, rec.probc.widcbar,
               rec.probc.sigcest});
}

void below_line()
{
    rt::write(model::unit_capture, "(f6.2,5a8,f8.2,f10.5)",
              {rec.leg1.e_ex, filler, filler, filler, filler, filler, rec.probc.widcbar, rec.probc.sigcest});
}

// The excitation energy at which capture sets in for l = 0.
void capture_threshold_line()
{
    rt::write(model::unit_capture, "(f6.2,3f8.2,4a8)",
              {rec.probc.ecapt + rec.mml.qfus, 0.0, rec.leg3.r_capt, 0.0, filler, filler, filler, filler});
}

// The excitation energy of the s-wave barrier.
void barrier_threshold_line()
{
    rt::write(model::unit_capture, "(f6.2,3a8,f8.2,3a8)",
              {rec.capt.ebar + rec.mml.qfus, filler, filler, filler, 0.0, filler, filler, filler});
}

} // namespace

// Above the barrier one full line; below it the threshold lines.
void capture_table()
{
    const double e = rec.ecm.ecm;
    const double de = rec.leg.dele;
    const double acc = rec.vdr.accur;
    const double e_capt = rec.probc.ecapt;
    const double v_b = rec.capt.ebar;
    if (rec.leg.ireg != regime_below_barrier) {
        full_line();
        return;
    }
    // Below the barrier the table marks where the capture energy and the
    // barrier lie between this energy and the next one (upward steps) or
    // the previous one (downward steps, a single energy).
    if (rec.probc.icapm == capture_at_l0) {
        if (de > acc && e + de > e_capt) {
            below_line();
            capture_threshold_line();
            if (e + de > v_b) barrier_threshold_line();
        } else if (de < acc && e - de > e_capt) {
            if (e - de > v_b) barrier_threshold_line();
            capture_threshold_line();
            below_line();
        }
    } else if (rec.probc.icapm == capture_at_lcapt) {
        if (de > acc && e + de > v_b) {
            capture_line();
            barrier_threshold_line();
        } else if (de < acc && e - de > v_b) {
            barrier_threshold_line();
            capture_line();
        }
    }
}

// 31 lines from l = 0 to the l whose yrast energy is E_ex.
void yrast_table()
{
    const double e = rec.ecm.ecm;
    const double de = rec.leg.dele;
    const double acc = rec.vdr.accur;
    const bool due = std::fabs(de) <= acc || (de > acc && std::fabs(e - main_state().ecmm) < acc) ||
                     (de < -acc && std::fabs(e - rec.leg.ecm0) < acc);
    if (!due) return;
    const RunVars& v = run_vars();
    const double a = rec.za.aa + rec.za.aaa;
    // The l range reaches the angular momentum at which the yrast energy of
    // the rigid fused system equals its excitation energy; a fused system
    // without excitation energy has only l = 0.
    const double e_ex = std::max(rec.leg1.e_ex, 0.0);
    const double dl = std::sqrt(std::pow(a, 1.666) * e_ex / 30.0) / 30.0;
    const double f = 34.7 / std::pow(a, 1.6666);
    for (int n = 0; n < yrast_lines; ++n) {
        const double l = n * dl;
        const double e_yrast = f * l * l;
        rt::write(model::unit_yrast, "(4f10.2)", {l, e_yrast, e_yrast + rec.mml.sncn, e_yrast + v.thbarp});
    }
}

void job_type_0()
{
    if (run_vars().nestep == 1) {
        headers();
        excitation_questions(0);
    }
    capture_table();
    yrast_table();
}

bool change_energy_question()
{
    rt::FText<3>& word = main_state().out;
    if (!yes_no(rerun_dialogue, "(/a)", {" Do you want to change the energy? yes or no"}, word, "      ! New energy",
                " Try again!"))
        return false;
    rt::write_free_to({unit_terminal, unit_main}, {std::string(62, '-')});
    return true;
}

} // namespace program
