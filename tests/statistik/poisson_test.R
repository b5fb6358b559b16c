# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# R's answers for the cases erzeugen.py writes: reads k1,k2,t1,t2,r0,alternative,konfidenz
# from the file named first, writes p.value and conf.int to the file named second.
# The second rate over the first is R's first over its second: x = c(k2, k1), T = c(t2, t1).
args <- commandArgs(trailingOnly = TRUE)
faelle <- read.csv(args[1], colClasses = c("numeric", "numeric", "numeric", "numeric", "numeric", "character", "numeric"))
namen <- c(groesser = "greater", kleiner = "less", zweiseitig = "two.sided")
zeilen <- character(nrow(faelle))
for (i in seq_len(nrow(faelle))) {
  f <- faelle[i, ]
  r <- poisson.test(c(f$k2, f$k1), c(f$t2, f$t1), r = f$r0, alternative = namen[[f$alternative]],
                    conf.level = f$konfidenz)
  zeilen[i] <- sprintf("%.17g,%.17g,%.17g", r$p.value, r$conf.int[1], r$conf.int[2])
}
writeLines(c("r_p,r_unten,r_oben", zeilen), args[2])
