// The decisions of the capture search after each trajectory: bracketing and
// bisection in l, the energy search at l = 0 below the barrier, and the
// final trajectory of each.  capture_s runs the trajectories; this state
// machine says what comes next.
#pragma once

namespace reaction {

struct CaptureSearch {
    enum Next {
        next_trajectory, // run a trajectory at ecm1 and al
        final_output,    // the capture angular momentum is al
        too_low,         // energy too low: capture energy (ecmmin + ecmmax)/2
    };

    double acc {0.0};        // accuracy
    double delalc {0.0};     // l step of the bracketing [hbar]
    double al {0.0};         // l of the next trajectory [hbar]
    double almin {-1.0};     // largest l found captured (-1: none yet)
    double almax {0.0};      // smallest l found reflected (0: none yet)
    double altemp {0.0};     // l of the final trajectory of the l search
    double ecm1 {0.0};       // energy of the next trajectory [MeV]
    double ecmmin {0.0};     // highest energy found reflected [MeV]
    double ecmmax {0.0};     // lowest energy found captured [MeV]
    double ecmtemp {0.0};    // energy of the final trajectory of the energy search [MeV]
    int ibar {0};            // 1 while the energy is searched at l = 0
    int ifinal {0};          // 1 while the final trajectories run

    // The last trajectory was reflected / captured.
    Next reflected();
    Next captured();

private:
    Next energy_step();
    Next l_test();
    Next after_capture_in_l();
};

} // namespace reaction
