// Job type 1: the quantity tables.  The n-th chosen name has its table on
// unit 20 + n: a header at the first trajectory of an energy, then one row
// per trajectory; the units are closed at the end of the energy, so each
// file holds the table of the last energy.  `preac` and `pinelas` have no
// table (their unit is announced but stays empty).
#include <cmath>
#include <string>

#include "jobs/job12/leg1.hpp"
#include "jobs/job12/tables.hpp"
#include "model/records.hpp"
#include "model/units.hpp"
#include "runtime/io.hpp"

namespace jobs {

namespace {

using model::rec;

// Compared with a negated greater-than, so zero weights and NaN both end the listing.
constexpr double grid_weight_min = 1e-20; // grid points of full capture with a weight above this are listed
// For example, al = 20 with 10 points gives l = 0, 2, …, 18; the trajectory's own row then
// supplies l = 20.
constexpr int yrast_ramp_points = 10;     // rows of the yrast ramp when an energy starts with r steps

// The capture table's header and the l grid of the full-capture region.
void capture_header(int u)
{
    // The column line is written only together with one of the two capture titles below.
    const char* columns = "     l        dsig_{cap}/dl(mb) dsig_{reac}/dl(mb)    r     ";
    // Any other icapm writes neither title nor column line, but the grid below may still be
    // listed.
    if (rec.probc.icapm == model::capture_at_lcapt)
        rt::write(u, "(a,f7.2/a)", {" Classical capture at l =", rec.leg3.l_capt, columns});
    else if (rec.probc.icapm == model::capture_at_l0)
        rt::write(u, "(a,f7.2,a/a)", {" Classical capture for l = 0 at ecm = ", rec.probc.ecapt, " MeV", columns});
    // The grid is listed only for irstep == 0, while the yrast header tests irstep == 1.
    if (rec.leg.irstep != 0) return;
    // The grid starts at l = 0 with weight 0: listed from its second point on.
    const auto& g = rec.leg1;
    // If the second grid point is not above the threshold, nothing is listed, not even the first
    // point.
    if (!(g.dsigcapl(2) > grid_weight_min)) return;
    // Once the second point passes, j = 1 is written whatever its weight; the listing stops at the
    // first later point not above the threshold, or at n_lgrid. For example, weights 0, 1e-3,
    // 5e-4, 0 give three rows.
    for (int j = 1; j <= model::n_lgrid; ++j) {
        if (j > 1 && !(g.dsigcapl(j) > grid_weight_min)) break;
        // Grid rows carry only l and the capture weight; the trajectory rows add the reaction
        // weight and r.
        rt::write(u, "(f9.3,f18.6)", {g.algrid(j), g.dsigcapl(j)});
    }
}

// The yrast table's header: the ramp up to the first l when the energy
// starts with r steps, else the single point l = 0.
void yrast_header(int u)
{
    rt::write(u, "(a,f7.2,a/a)",
              {"  Excitation energy of compound nucleus = ", rec.leg1.e_ex, " MeV",
               "    l    ,  \"yrast\" (MeV)   ,  \"yrast\" + 8(MeV)     r    "});
    // Any irstep other than 1 gets the single point at l = 0.
    if (rec.leg.irstep == 1) {
        for (int j = 0; j < yrast_ramp_points; ++j) {
            // j runs from 0 to yrast_ramp_points - 1, so the ramp stops one step short of the
            // current l.
            const double l = j * rec.leg.al / yrast_ramp_points;
            const double y = yrast_energy(l);
            rt::write(u, "(f9.3,2f18.6)", {l, y, y + leg1_yrast_offset});
        }
    } else {
        // The point l = 0 has yrast energy 0, so only the offset appears in the third column.
        rt::write(u, "(f9.3,2f18.6)", {0.0, 0.0, leg1_yrast_offset});
    }
}

// The header of the table of quantity q on unit u.
void header(Leg1Quantity q, int u)
{
    const Leg1Answers& a = leg1_state().answers;
    const double acc = rec.vdr.accur;
    const int ilab = rec.leg.ilab;
    switch (q) {
    case Leg1Quantity::thet:
        // The three cases match the three row layouts of thet: c.m. only, laboratory only, or both
        // for any other ilab.
        if (ilab == 0) rt::write(u, "(a)", {"    r        l      Elastic scattering angle in  degrees"});
        else if (ilab == 1) rt::write(u, "(a)", {"    r        l      Laboratory elastic scattering angle"});
        else rt::write(u, "(a)", {"     r        l      Elastic scattering angle, Laboratory angle"});
        break;
    case Leg1Quantity::pelas:
        // The boundary matches the printout's resolution test, where resolution means tres > acc,
        // so tres == acc gets the plain header.
        if (a.tres <= acc) {
            rt::write(u, "(a)", {"     r    ,   theta   ,   l     ,    p0   ,Elastic probability"});
        } else {
            rt::write(u, "(a)", {"     r  , theta  ,    l   ,    p0   , \"Elastic\" probability"});
            rt::write(u, "(30x,a,f8.2,a)", {" with energy resolution(FWHM) = ", a.tres, " MeV"});
            rt::write(u, "(30x,a,f8.2,a)", {" including kinetic energy loss < ", a.telim, " MeV"});
        }
        break;
    case Leg1Quantity::sigdrut:
        // This header always names the cut-off and resolution, even when both are 0.
        rt::write(u, "(a,/,a,f8.3,a/a,f8.3,a)",
                  {"    r     ,  theta   ,\"Elastic\" cross section/Rutherford ",
                   "                 including kinetic energy loss < ", a.telim, " MeV",
                   "                      with energy resolution = ", a.tres, " MeV"});
        break;
    case Leg1Quantity::ww: rt::write(u, "(a)", {"     r       l       W(r)  MeV"}); break;
    case Leg1Quantity::ppcapt: rt::write(u, "(a)", {"     r        l      capture probability"}); break;
    // The capture header may be followed by grid rows before the first trajectory row.
    case Leg1Quantity::dsigcap: capture_header(u); break;
    case Leg1Quantity::yrast: yrast_header(u); break;
    case Leg1Quantity::thetav:
        // Any nonzero ilab adds the laboratory column, matching the five-value row.
        if (ilab == 0) rt::write(u, "(/a)", {"       r         l       theta     thetav "});
        else rt::write(u, "(/a)", {"       r         l       theta     thetav   thetavlab"});
        break;
    case Leg1Quantity::sigreac:
        // The resolution lines stand also without a resolution.
        if (ilab == 0)
            rt::write(u, "(/a,/,30x,a,f8.3,a,/,30x,a,f8.3,a)",
                      {"    r    ,   l  ,  thetav , Reaction cross section in CM (mb/s)",
                       "    with energy resolution(FWHM) = ", a.tres, " MeV", "    excluding kinetic energy loss < ",
                       a.telim, " MeV."});
        else
            rt::write(u, "(/a,/,30x,a,f8.3,a/,30x,a,f8.3,a)",
                      {"    r   , theta ,thetalab ,React. cross sect. lab.(mb/s), in CM",
                       "    with energy resolution = ", a.tres, " MeV", "    excluding kinetic energy loss < ", a.telim,
                       " MeV."});
        break;
    case Leg1Quantity::drift:
        rt::write(u, "(a/a)",
                  {"    Mass and charge drift excluding elastic", "     r         l     Mass drift   Charge drift"});
        break;
    case Leg1Quantity::wida: rt::write(u, "(a)", {"    r          l     Mass width, Charge width"}); break;
    case Leg1Quantity::eav:
        rt::write(u, "(a/a)",
                  {"          Mean excitation energy in MeV (excluding elastic)",
                   "       r        l     of ejectile   of recoil     total"});
        break;
    case Leg1Quantity::eavin:
        rt::write(u, "(a/a)",
                  {"          Inelastic excitation energy in MeV ", "       r        l     of ejectile   of recoil "});
        break;
    case Leg1Quantity::tav:
        rt::write(u, "(a,/a)",
                  {"     Mean kinetic energy loss in MeV and excluding elastic",
                   "       r        l      T_loss     (T_loss)ex.el.    TKE   "});
        break;
    case Leg1Quantity::wide:
        rt::write(u, "(a/a)",
                  {"        Fluctuation in excitation energy in MeV (elastic excl.)",
                   "    r           l     of ejectile  of recoil"});
        break;
    case Leg1Quantity::avma:
        rt::write(u, "(a/a)",
                  {" Average angular momentum of ejectile and recoil (0 excl.elast)",
                   "       r        l        avma      avma0     avmaa     avmaa0"});
        break;
    case Leg1Quantity::avm:
        rt::write(u, "(a/a)",
                  {"        Average total angular momentum loss and excl. elastic ",
                   "       r         l        avm       avm0"});
        break;
    case Leg1Quantity::changer:
        rt::write(u, "(a/a)",
                  {"        Average change in distance of closest approach in fm", "     r       l      changer"});
        break;
    // No header and no row: the files announced for these names stay empty.
    case Leg1Quantity::preac:
    case Leg1Quantity::pinelas: break;
    }
}

// The row of the current trajectory in the table of quantity q on unit u.
void row(Leg1Quantity q, int u)
{
    const Leg1Answers& a = leg1_state().answers;
    const Leg1Trajectory& t = leg1_state().traj;
    const auto& leg = rec.leg;
    const double acc = rec.vdr.accur;
    const double r = leg.r, l = leg.al;
    switch (q) {
    case Leg1Quantity::thet:
        if (leg.ilab == 0) rt::write(u, "(3f10.3)", {r, l, leg.thetaeldg});
        else if (leg.ilab == 1) rt::write(u, "(3f10.3)", {r, l, leg.thetaellabdg});
        else rt::write(u, "(4f10.3)", {r, l, leg.thetaeldg, leg.thetaellabdg});
        break;
    // The row holds the elastic probability without resolution, then that of the emerging
    // trajectory, which includes the resolution and the capture factor.
    case Leg1Quantity::pelas: rt::write(u, "(3f10.3,2f10.6)", {r, leg.thetaeldg, l, rec.ex.pel, t.ppel}); break;
    case Leg1Quantity::sigdrut: rt::write(u, "(2f10.3,e12.3)", {r, leg.thetaeldg, t.sigdrut}); break;
    // The same choice of W as the printout makes.
    case Leg1Quantity::ww: rt::write(u, "(2f10.3,e12.3)", {r, l, a.tres > acc ? t.wweff : leg.ww}); break;
    case Leg1Quantity::ppcapt: rt::write(u, "(2f10.3,f10.6)", {r, l, leg.ppcapt}); break;
    // l comes first here, in the column order of the capture header and its grid rows.
    case Leg1Quantity::dsigcap: rt::write(u, "(f9.3,2f18.6,f13.6)", {l, t.dsigcapt, leg.dsigreacl, r}); break;
    // The offset column repeats the yrast energy shifted by leg1_yrast_offset, as the header's
    // third column.
    case Leg1Quantity::yrast: rt::write(u, "(f9.3,2f18.6,f11.6)", {l, t.yrast, t.yrast + leg1_yrast_offset, r}); break;
    case Leg1Quantity::thetav:
        if (leg.ilab == 0) rt::write(u, "(4f10.3)", {r, l, leg.thetaeldg, t.thetavdg});
        else rt::write(u, "(5f10.3)", {r, l, leg.thetaeldg, t.thetavdg, t.thetrlabdg});
        break;
    case Leg1Quantity::sigreac:
        // With ilab nonzero the row drops l and gives thetav, its laboratory value, the laboratory
        // and then the c.m. cross section, in the order of the laboratory header.
        if (leg.ilab == 0) rt::write(u, "(3f10.3,e12.3)", {r, l, t.thetavdg, t.dsigreac});
        else rt::write(u, "(3f10.3,2e12.3)", {r, t.thetavdg, t.thetrlabdg, t.dsigreaclab, t.dsigreac});
        break;
    case Leg1Quantity::drift: rt::write(u, "(4f10.3)", {r, l, t.drifta0, t.driftz0}); break;
    case Leg1Quantity::wida: rt::write(u, "(4f10.3)", {r, l, leg.wida, leg.widz}); break;
    case Leg1Quantity::eav:
        rt::write(u, "(2f10.3,3f12.3)", {r, l, rec.eav.eava0, rec.eav.eavaa0, rec.eav.eav0});
        break;
    case Leg1Quantity::eavin: rt::write(u, "(2f10.3,2f12.3)", {r, l, rec.inel.eavina, rec.inel.eavinaa}); break;
    // The last column is the total kinetic energy left after the per-reaction loss, ecm - tavs0.
    case Leg1Quantity::tav: rt::write(u, "(5f10.3)", {r, l, leg.tav, t.tavs0, rec.ecm.ecm - t.tavs0}); break;
    case Leg1Quantity::wide: rt::write(u, "(2f10.3,2f12.3)", {r, l, t.widea0, t.wideaa0}); break;
    case Leg1Quantity::avma:
        rt::write(u, "(6f10.3)", {r, l, rec.mav.avma, rec.mav.avma0, rec.mav.avmaa, rec.mav.avmaa0});
        break;
    case Leg1Quantity::avm: rt::write(u, "(4f10.3)", {r, l, leg.avm, rec.mav.avm0}); break;
    case Leg1Quantity::changer: rt::write(u, "(3f10.3)", {r, l, t.changer}); break;
    case Leg1Quantity::preac:
    case Leg1Quantity::pinelas: break;
    }
}

} // namespace

// Only the first leg1out names are announced, preac and pinelas included although their files stay
// empty.
void leg1_announce_tables()
{
    const Leg1Answers& a = leg1_state().answers;
    for (int n = 1; n <= a.leg1out; ++n) {
        // At most the first seven characters of a name appear in the message.
        const std::string_view name = a.outleg1[static_cast<std::size_t>(n - 1)].view().substr(0, 7);
        rt::write(model::unit_terminal, "(4a)",
                  {" A table of ", name, " will be stored in ", table_file_name(model::unit_table(n))});
    }
}

// Called once per trajectory; the header is written only when istep == 1, the first trajectory of
// an energy.
void leg1_table_rows()
{
    const Leg1Answers& a = leg1_state().answers;
    for (int n = 1; n <= a.leg1out; ++n) {
        const std::optional<Leg1Quantity> q = leg1_quantity(a.outleg1[static_cast<std::size_t>(n - 1)]);
        // A stored name that is not a quantity gets no header or row, but its position n still
        // fixes the units of the names after it.
        if (!q) continue;
        const int u = model::unit_table(n);
        // The header comes before the row, so the first trajectory of an energy starts each table.
        if (rec.leg.istep == 1) header(*q, u);
        row(*q, u);
    }
}

} // namespace jobs
