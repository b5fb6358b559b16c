# SPDX-FileCopyrightText: 2026 Plenvokat developers
# SPDX-License-Identifier: GPL-3.0-or-later

# R's one-sample answers for the cases nachweis_erzeugen.py writes: reads k2,t2,r0,
# alternative,konfidenz from the file named first, writes p.value and conf.int (of the
# rate) to the file named second.
args <- commandArgs(trailingOnly = TRUE)
faelle <- read.csv(args[1], colClasses = c("numeric", "numeric", "numeric", "character", "numeric"))
namen <- c(groesser = "greater", kleiner = "less", zweiseitig = "two.sided")
zeilen <- character(nrow(faelle))
for (i in seq_len(nrow(faelle))) {
  f <- faelle[i, ]
  r <- poisson.test(f$k2, f$t2, r = f$r0, alternative = namen[[f$alternative]], conf.level = f$konfidenz)
  zeilen[i] <- sprintf("%.17g,%.17g,%.17g", r$p.value, r$conf.int[1], r$conf.int[2])
}
writeLines(c("r_p,r_unten,r_oben", zeilen), args[2])
